"""A pile of parts: the top one dragged across all the others, and one low
in the pile turned under them, then dragged over again. The canvas keeps the
composite of what lies under the part being changed; whatever changes under
it, the screen must stay what blending every part in order gives."""

import harness
import model

IN_BODY = (150, 150)
IN_CONVER1 = (320, 140)
# Inside conver2 only, once the copies are made and the top one is dragged
# to (520, 280): right of conver1's copies and above the dragged one.
IN_CONVER2 = (500, 190)


class Pile(harness.EditorTestCase):
    def setUp(self):
        self.pictures = model.standard_pictures()
        self.body, self.conver1, self.conver2 = model.start_parts(self.pictures)
        self.session = self.start(self.pictures)
        # Three copies of body lie on one another over conver1's left end,
        # two of conver1 over conver2: eight parts, each new one on top.
        self.session.click(*IN_BODY)
        self.session.keys("c", "c", "c")
        self.session.click(*IN_CONVER1)
        self.session.keys("c", "c")
        self.body_copies = [self.body.copy(30, 30) for _ in range(3)]
        self.conver1_copies = [self.conver1.copy(30, 30) for _ in range(2)]
        self.top = self.conver1_copies[-1]

    def parts(self):
        return [self.body, self.conver1, self.conver2, *self.body_copies, *self.conver1_copies]

    def test_the_top_part_dragged_across_the_pile_and_a_lower_one_turned_under_it(self):
        self.assert_screen(self.parts(), "the pile")
        # The top copy (conver1's, at (330, 230)) across body's copies to the
        # canvas's left, then across everything to the right.
        self.session.drag((330, 230), (170, 160), steps=8)
        self.top.move(170 - 330, 160 - 230)
        self.assert_screen(self.parts(), "dragged left over the pile")
        self.session.drag((170, 160), (520, 280), steps=8)
        self.top.move(520 - 170, 280 - 160)
        self.assert_screen(self.parts(), "dragged right over conver2")

        # conver2 lies under five parts, the dragged one among them; it
        # turns there and stays under them.
        self.session.click(*IN_CONVER2)
        self.session.keys("r", "r", "r", "R", "r")
        self.conver2.rotate(3)
        self.assert_screen(self.parts(), "conver2 turned under the pile")

        # The top part dragged on over the turned one, one motion at a time.
        self.session.press(520, 280)
        for x, y in ((500, 270), (470, 255), (440, 250)):
            self.session.pointer(x, y)
        self.session.release()
        self.top.move(440 - 520, 250 - 280)
        self.assert_screen(self.parts(), "dragged on over the turned part")

    def test_a_lower_part_raised_through_the_pile_and_then_lowered_again(self):
        self.session.click(*IN_CONVER2)
        self.session.keys("bracketright", "Left", "Left")
        self.conver2.move(-2, 0)
        order = [self.body, self.conver1, *self.body_copies, *self.conver1_copies, self.conver2]
        self.assert_screen(order, "conver2 raised and moved")
        self.session.keys("bracketleft", "Up")
        self.conver2.move(0, -1)
        self.assert_screen([self.conver2, model.LABEL] + order[:-1], "conver2 lowered and moved")


if __name__ == "__main__":
    harness.main()
