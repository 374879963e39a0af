// The PC speaker: a square wave at a frequency, or silence.
#pragma once

void sound(unsigned hz);
void nosound();
