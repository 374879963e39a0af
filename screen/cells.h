// Painting the well cells and the preview of the next piece.
#pragma once

void draw();
void drawVbox();

// The six dark grey lines inside the preview frame, drawn by the set-up and every preview.
void drawPreviewGrid();
