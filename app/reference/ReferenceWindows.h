#pragma once

// Makes the windows of the reference folder available to the main window's commands.
void RegisterReferenceWindows();
