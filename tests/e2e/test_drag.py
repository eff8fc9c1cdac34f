"""Pointer: a press picks the nearest part, a drag keeps the pointer's offset."""

import harness
import model


class Drag(harness.EditorTestCase):
    def setUp(self):
        self.pictures = model.standard_pictures()
        self.parts = model.start_parts(self.pictures)
        self.body, self.conver1, self.conver2 = self.parts
        self.session = self.start(self.pictures)

    def test_a_dragged_part_follows_the_pointer_without_a_jump_and_keeps_its_place_in_the_stack(self):
        # (320, 140) lies in conver1 only, 20 right of and 60 above its centre;
        # conver1 lies partly under conver2 and must stay under it.
        start, step, end = (320, 140), (328, 146), (367, 178)
        self.session.press(*start)
        self.session.pointer(*step)
        self.conver1.move(8, 6)
        self.assert_screen(self.parts, "first motion")
        for x, y in ((335, 150), (350, 161), (360, 170), end):
            self.session.pointer(x, y)
        self.session.release()
        self.conver1.move(end[0] - step[0], end[1] - step[1])
        self.assert_screen(self.parts, "after release")

    def test_dragging_past_the_canvas_edges_moves_the_centre_outside(self):
        # Body's centre to (-30, -5): its lower-right corner stays visible,
        # over the label. conver2's centre to (1050, 590), past the other edges.
        self.session.drag((150, 150), (-30, -5))
        self.body.move(-180, -155)
        self.session.drag((500, 300), (1100, 640))
        self.conver2.move(600, 340)
        self.assert_screen(self.parts, "past the edges")

    def test_a_press_nearest_the_label_keeps_the_selection_and_its_offset(self):
        on_the_label = (14, 16)
        # Nothing selected yet: a drag from the label moves nothing.
        self.session.drag(on_the_label, (300, 400))
        # Select conver2 10 right of and 10 below its centre.
        self.session.click(460, 260)
        # A drag from the label moves conver2 so that the pointer is again
        # 10 right of and 10 below its centre: it jumps there.
        self.session.drag(on_the_label, (112, 214))
        self.conver2.move(102 - 450, 204 - 250)
        self.assert_screen(self.parts, "drag from the label")


if __name__ == "__main__":
    harness.main()
