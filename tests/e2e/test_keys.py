"""Keys: nudging, scaling, turning, restacking, copying, deleting and undoing."""

import harness
import model

FILL_1 = (177, 53, 70)
FILL_2 = (248, 180, 0)
FILL_3 = (145, 141, 64)

# Points that lie in one part's rectangle only, at the start.
IN_BODY, IN_CONVER1, IN_CONVER2 = (100, 120), (300, 150), (500, 300)
# In conver2's transparent hole, over conver1.
IN_CONVER2_HOLE = (390, 268)


class Keys(harness.EditorTestCase):
    def start_standard(self):
        self.pictures = model.standard_pictures()
        self.parts = model.start_parts(self.pictures)
        self.start(self.pictures)
        return self.parts

    def test_arrows_move_the_selected_part_one_pixel_with_or_without_control(self):
        _, _, conver2 = self.start_standard()
        # Transparent pixels count for the pick, so the upper part wins.
        self.session.click(*IN_CONVER2_HOLE)
        self.session.keys("Right", "Right", "Right", "Down", "Down", "Up", "Left", "ctrl+Right", "ctrl+Down")
        conver2.move(3, 2)
        self.assert_screen(self.parts, "arrows")

    def test_three_deletions_come_back_in_reverse_order_each_on_top_10_pixels_on_in_their_own_look(self):
        body, conver1, conver2 = self.start_standard()
        self.session.click(*IN_BODY)
        self.session.keys("1")
        body.look = model.fill(self.pictures["body"], FILL_1)
        self.assert_screen(self.parts, "body filled")
        self.session.keys("Delete")
        # Deleting emptied the selection: this arrow moves nothing.
        self.session.keys("Right")
        self.session.click(*IN_CONVER1)
        self.session.keys("Delete")
        self.session.click(*IN_CONVER2)
        self.session.keys("Delete")
        # Control+Shift+z gives the symbol "Z", which is not the undo chord.
        self.session.keys("ctrl+shift+z")
        self.assert_screen([], "all deleted")
        # Each comes back in the look of its picture.
        body.look = None
        shown = []
        for part, name in ((conver2, "conver2"), (conver1, "conver1"), (body, "body")):
            self.session.keys("ctrl+z")
            part.move(10, 10)
            shown.append(part)
            self.assert_screen(shown, f"{name} back")

    def test_plus_from_either_keyboard_and_minus_scale_both_factors(self):
        _, conver1, _ = self.start_standard()
        self.session.click(*IN_CONVER1)
        self.session.keys("plus", "KP_Add", "minus")
        for factor in (1.01, 1.01, 0.99):
            conver1.resize(factor)
        self.assert_screen(self.parts, "plus plus minus")

    def test_a_part_too_narrow_to_draw_keeps_its_last_picture_until_it_can_be_drawn_again(self):
        # 2 pixels wide: shown 1 wide; "X" makes it 0 wide and its redraws
        # fail; the first "x" after leaves it at 0, the second draws it.
        pictures = dict(model.standard_pictures(), conver2=model.plain_picture(2, 100, (50, 90, 200)))
        parts = model.start_parts(pictures)
        body, _, conver2 = parts
        self.start(pictures)
        self.session.click(450, 250)
        self.session.keys("X", "Right", "Right", "x", "Down")
        # Moving body afterwards shows when the keys have been handled.
        self.session.drag(IN_BODY, (IN_BODY[0] + 5, IN_BODY[1]))
        body.move(5, 0)
        self.assert_screen(parts, "too narrow")
        # Its item still lies where it was last drawn.
        self.session.click(450, 250)
        self.session.keys("x")
        conver2.resize_x(0.99)
        conver2.resize_x(1.01)
        conver2.resize_x(1.01)
        conver2.move(2, 1)
        self.assertEqual(conver2.target_size(), (1, 50))
        self.assert_screen(parts, "drawn again")
        self.assertIsNone(self.session.process.poll(), "the program is still running")

    def test_caps_lock_makes_x_and_r_the_shifted_rows_and_c_nothing(self):
        # conver2 is 401 pixels wide: "X" takes its 200 shown pixels to 198.
        _, _, conver2 = self.start_standard()
        self.session.click(*IN_CONVER2)
        self.session.keys("Caps_Lock", "x", "r")
        conver2.resize_x(0.99)
        conver2.rotate(-1)
        self.assertEqual(conver2.target_size()[0], 198)
        self.assert_screen(self.parts, "caps x r")
        # "c" gives "C", which copies nothing; "y" after Caps Lock is off
        # shows that the keys before it were taken.
        self.session.keys("c", "Caps_Lock", "y")
        conver2.resize_y(1.01)
        self.assert_screen(self.parts, "caps c then y")

    def test_c_copies_on_top_30_pixels_on_with_its_look_and_control_c_does_not(self):
        body, conver1, conver2 = self.start_standard()
        self.session.click(*IN_CONVER1)
        # A copy made by Control+c would sit 1 pixel left of the one "c" makes.
        self.session.keys("2", "ctrl+c", "Right", "c", "3")
        conver1.move(1, 0)
        copy = conver1.copy(30, 30)
        copy.look = model.fill(self.pictures["conver1"], FILL_2)
        conver1.look = model.fill(self.pictures["conver1"], FILL_3)
        self.assert_screen([body, conver1, conver2, copy], "copy")

    def test_a_part_sent_to_the_back_lies_under_the_label_which_then_wins_the_pick(self):
        red = (200, 60, 50)
        pictures = dict(model.standard_pictures(), body=model.plain_picture(300, 200, red))
        body, conver1, conver2 = model.start_parts(pictures)
        self.start(pictures)
        self.session.drag((150, 150), (60, 40))
        body.move(-90, -110)
        self.session.keys("bracketleft")
        # conver1, picked 50 above its centre, stays selected: a press inside
        # the label, which now lies over body, picks the label. The drag
        # from there moves conver1 to keep that offset.
        self.session.click(*IN_CONVER1)
        self.session.drag((14, 16), (114, 66))
        conver1.move(114 - 300, 116 - 200)
        shot = self.assert_screen([body, model.LABEL, conver1, conver2], "under the label")
        ink = model.ink_box(shot, model.LABEL_AREA, against=red)
        self.check(ink is not None and ink[0] <= 12 and ink[2] - ink[0] >= 40, shot,
                   f"label over body: ink other than body's colour spans {ink}")

    def test_r_turns_one_degree_into_the_enlarged_box(self):
        # Body alone, 300x200: turned by 1 degree it is shown 152x104 at
        # columns 74-225 and rows 98-201.
        pictures = dict(model.standard_pictures(),
                        conver1=model.plain_picture(40, 40, (60, 160, 70)),
                        conver2=model.plain_picture(40, 40, (50, 90, 200)))
        parts = model.start_parts(pictures)
        body = parts[0]
        self.start(pictures)
        self.session.click(*IN_BODY)
        self.session.keys("r")
        body.rotate(1)
        self.assertEqual(body.box(), (74, 98, 226, 202))
        shot = self.assert_screen(parts, "turned 1")
        # The shape's own corners fall inside the box: its first and last
        # columns are inked, its first and last rows are not.
        self.assert_box(shot, (40, 60, 260, 240), (74, 99, 226, 201), "turned body")
        self.session.keys("R", "R")
        body.rotate(-2)
        self.assertEqual((body.angle, body.box()), (359, (74, 98, 226, 202)))
        self.assert_screen(parts, "turned 359")


if __name__ == "__main__":
    harness.main()
