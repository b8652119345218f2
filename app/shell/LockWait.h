#pragma once

#include <QString>

// While on, a statement of this program that waits for another workstation's lock longer than about a
// second shows the wait window ("正在等待其他工作站…") until the wait is over, and the windows repaint
// meanwhile; what the user types or clicks meanwhile is dropped. A read of the window's thread that waits
// in vain asks the user (ReadRefusedText) to try it again or to give it up. The program turns it on at
// start.
void ShowLockWaits(bool on);
// The question put when a read waited in vain for another workstation: 重试 reads again, 取消 gives it up.
QString ReadRefusedText();
