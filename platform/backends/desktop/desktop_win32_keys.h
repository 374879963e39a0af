// How a Windows key message names its key: the scan code and extended bit of WM_KEYDOWN's
// lParam, as the PC keyboard sent them, turned into the USB usage the desktop's key rules
// take (key_rules::Input), so a key gives the same scan code whatever the layout. Plain
// integers only, so the table is checked without Windows.
#pragma once

namespace win32_keys {

// Virtual-key codes of the two keys whose scan code does not tell them apart.
inline constexpr unsigned kVkPause = 0x13;
inline constexpr unsigned kVkNumLock = 0x90;

// The USB usage of a key message's scan code (lParam bits 16-23), extended bit (bit 24) and
// virtual-key code; 0 for keys the PC keyboard has not got.
int usage(unsigned scan, bool extended, unsigned virtual_key);

}  // namespace win32_keys
