#pragma once

// Registers the roster windows with the main window's table.
void RegisterRosterWindows();
