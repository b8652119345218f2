// A terminal library that lacks most of its exports, to show how the program reports one it cannot use.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int16_t OpenComm(int16_t, uint8_t) {
    return 0;
}
extern "C" __attribute__((visibility("default"))) int16_t CloseComm(void) {
    return 0;
}
extern "C" __attribute__((visibility("default"))) int16_t SetPosAddress(uint8_t) {
    return 0;
}
