#pragma once

// While on, a statement of this program that waits for another workstation's lock longer than about a
// second shows the wait window ("正在等待其他工作站…") until the wait is over, and the windows repaint
// meanwhile; what the user types or clicks meanwhile is dropped. The program turns it on at start.
void ShowLockWaits(bool on);
