#pragma once

// The Menu key and Shift+F10 open the menu of what has keyboard focus, as a right click opens the
// menu of what is under the pointer: they send the focus widget a context menu event of the
// keyboard, which the card grid, the table and the sidebar answer with the menu of their focused
// card, row or category, placed at it. The X11 platform sends that event for the Menu key itself;
// for Shift+F10, and for the Menu key where the platform does not, this filter sends it. One filter
// for the whole application; installing it again changes nothing.
namespace ContextMenuKeys {

void install();

} // namespace ContextMenuKeys
