#pragma once

// Exports of libquelvix.so. The program binds them by name with dlopen/dlsym; every result is a 16-bit
// signed number. Buffers are filled without a terminating zero and must hold the stated sizes.

#include <stdint.h>

#if defined(QUELVIX_BUILD)
#define QUELVIX_API __attribute__((visibility("default")))
#else
#define QUELVIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Link
QUELVIX_API int16_t OpenComm(int16_t port, uint8_t speed);
QUELVIX_API int16_t CloseComm(void);
QUELVIX_API int16_t SetPosAddress(uint8_t address);
// 1 when the last OpenComm failed because another program holds the port (the system refused the exclusive
// open), else 0; until the next OpenComm.
QUELVIX_API int16_t CommPortInUse(void);

// Terminal commands
QUELVIX_API int16_t POS_IsReady(void);
QUELVIX_API int16_t POS_GetNextFrame(char* record20);
QUELVIX_API int16_t POS_GetFrameAgain(char* record20);
QUELVIX_API int16_t POS_GetTime(char* clock12);
QUELVIX_API int16_t POS_SetTime(const char* clock12);
QUELVIX_API int16_t POS_SetRecordCount(uint16_t count);
QUELVIX_API int16_t POS_GetCardNo(char* card4);
QUELVIX_API int16_t POS_GetDeviceAddress(void);
QUELVIX_API int16_t POS_ChangeDeviceAddress(uint8_t address);
QUELVIX_API int16_t POS_StartRecordAquire(void);
QUELVIX_API int16_t POS_StopRecordAquire(uint8_t flag);
QUELVIX_API int16_t POS_ChangeCommSpeed(uint8_t speed);
QUELVIX_API int16_t POS_SetFunctionCard(uint8_t index, uint16_t cardNo);
QUELVIX_API int16_t POS_SetBackLightMode(uint8_t mode, const char* start4, const char* end4);
QUELVIX_API int16_t POS_ReadClockRam(uint8_t selector, char* buffer16);
QUELVIX_API int16_t POS_GetPulseCardNo(char* buffer6);
// Draws a GBK text (at most 128 pixels: 16 half-width or 8 GB2312 characters) with File/hzk16 and
// File/ASC16 and uploads it as the terminal's display name.
QUELVIX_API int16_t POS_ChangeCompanyName(const char* gbkText);

// Card reader commands: the reader's status (0 done), or -2 link/exchange failure, -1 wrong reply length,
// -4 reply not framed, -8 reply from another address, -16 checksum mismatch. Outputs are written only
// when the reply passed these checks. Keys are 12 and block data 32 hexadecimal characters.
QUELVIX_API int16_t mif_request(uint8_t mode);
QUELVIX_API int16_t mif_anticoll(uint8_t bcnt, uint32_t* serial);
QUELVIX_API int16_t mif_select(uint32_t serial, uint8_t* answer);
QUELVIX_API int16_t mif_load_key(uint8_t mode, uint8_t sector, const char* key1, const char* key2);
QUELVIX_API int16_t mif_authentication(uint8_t mode, uint8_t sector);
QUELVIX_API int16_t mif_authentication_2(uint8_t mode, uint8_t keyNumber, uint8_t block);
QUELVIX_API int16_t mif_read(uint8_t block, char* data32);
QUELVIX_API int16_t mif_write(uint8_t block, const char* data32);
QUELVIX_API int16_t mif_initval(uint8_t block, uint32_t value);
QUELVIX_API int16_t mif_increment(uint8_t block, uint32_t value);
QUELVIX_API int16_t mif_decrement(uint8_t block, uint32_t value);
QUELVIX_API int16_t mif_restore(uint8_t block);
QUELVIX_API int16_t mif_transfer(uint8_t block);
QUELVIX_API int16_t mif_halt(void);
QUELVIX_API int16_t mif_reset(uint8_t time);
QUELVIX_API int16_t mif_request_2(uint8_t mode, uint32_t* answer);
QUELVIX_API int16_t mif_check_write(uint32_t serial, uint8_t mode, uint8_t block, const char* data32);

// Folder holding File/COMn links and the font files (File/hzk16, File/ASC16). By default the device links
// are looked up under the current directory and the fonts beside the executable that loaded the library.
// NULL or "" restores the defaults. Meant for tests and tools that run outside the program folder.
QUELVIX_API void QuelvixSetProgramFolder(const char* folder);

#ifdef __cplusplus
}
#endif
