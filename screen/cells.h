// Painting the well cells and the preview of the next piece.
#pragma once

void draw();
void drawVbox();
