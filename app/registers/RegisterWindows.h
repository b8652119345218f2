#pragma once

// Registers the windows of the time-record registers with the main window's table (shell/modForms.h).
void RegisterLeaveRegisterWindows();  // leave, overtime and field-work registers
void RegisterSwipeRegisterWindows();  // manual swipes, accepted and rejected swipes, collection log
