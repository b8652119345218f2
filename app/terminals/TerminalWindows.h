#pragma once

// Makes the windows of the terminals folder available to the main window's commands.
void RegisterTerminalWindows();
