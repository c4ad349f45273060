#pragma once

// Screen-sized pictures (a snapshot for the magnifier, what a grab of the
// screen hands over) come and go each time an overlay is shown. The C
// allocator would move its threshold for mapping blocks of their own up past
// such a picture after the first one is freed, so later ones come from the
// heap, which keeps the memory after they are freed and grows with each
// showing. Called once at start, before other threads run: every block of a
// megabyte or more is mapped on its own and goes back to the system when
// freed, and the heap keeps up to two megabytes free at its top for the
// pictures drawn every frame.
void PVReturnLargeBlocksToTheSystem();
