// The credits screen.
#pragma once

void credits();
