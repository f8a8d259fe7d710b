/* The interface between this program and a firmware plug-in library.
 *
 * A firmware plug-in is a shared library built from the drive firmware (or the
 * simulated firmware in plugin/). It exports one C function, InitDllIFace, that
 * returns the library's interface record. The record and the function table it
 * points at are owned and filled by the library and stay alive until the
 * library is unloaded; this program writes only ProjectDir.
 *
 * The fields keep their historical order; addresses are native pointers. Every
 * entry returns a status: 0 when it succeeded, non-zero when it failed, in which
 * case the library may have put a text into ErrorText. Init may leave a text
 * there when it succeeded too: its warnings, one a line ('\n' between them),
 * which the program shows in its log. A text that concerns a
 * work-memory variable ends with "Num", three characters (such as " = ") and
 * the variable's offset in the TMS320 work-memory layout in decimal; the
 * program then shows the variable's name in its place.
 *
 * Texts in the record (ProjectDir, ErrorText, graph channel names) and the
 * paths handed to the entries are zero-terminated 8-bit texts: paths in the
 * file-system encoding (UTF-8), messages in UTF-8 (a text that is not valid
 * UTF-8 is read as Windows-1251).
 *
 * The program calls the entries one at a time (it holds one lock around every
 * call), but not always from the same thread.
 *
 * This header is plain C so that a firmware written in C can include it.
 */
#ifndef MOVRA_PLUGIN_IFACE_H
#define MOVRA_PLUGIN_IFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define MOVRA_PLUGIN_EXPORT __declspec(dllexport)
#else
#define MOVRA_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

/* Net types in the low 4 bits of a pin descriptor character. */
#define MOVRA_PIN_FLOAT 0x00
#define MOVRA_PIN_S32 0x01
#define MOVRA_PIN_S16 0x02
#define MOVRA_PIN_BIT 0x03
#define MOVRA_PIN_TXT 0x04
#define MOVRA_PIN_TYPE_MASK 0x0F
/* Pin modes in bits 4-5; bit 7 marks a pin whose net is ready before any block has run. */
#define MOVRA_PIN_INPUT 0x00
#define MOVRA_PIN_OUTPUT 0x10
#define MOVRA_PIN_PASSIVE 0x20
#define MOVRA_PIN_MODE_MASK 0x30
#define MOVRA_PIN_READY 0x80

/* Sizes fixed by the interface. */
#define MOVRA_IFACE_TEXT_SIZE 256     /* ProjectDir, ErrorText */
#define MOVRA_GRAF_CHANNELS 32
#define MOVRA_GRAF_NAME_SIZE 32
#define MOVRA_EXCHANGE_BUFFER_SIZE 256 /* the frame buffer handed to Exchange */

/* One entry of the function table. */
typedef struct OpisFuncMicroProg_type {
    const char* NameFunc;         /* the function's name; matched exactly against a component's prototype */
    const char* NameFunc2;        /* a second text of the library; not used by the program */
    const unsigned char* PinDesc; /* one descriptor character per pin, pin 1 first */
    uint32_t Reserved1;
    uint16_t CountPinFunc;        /* number of pins */
    uint16_t SizeRamFunc;         /* bytes of work-memory state of one instance */
    uint16_t SizeNVFunc;          /* bytes of non-volatile state of one instance */
    uint16_t IsBlockFunc;         /* non-zero for a function block */
    uint32_t Reserved2;
} OpisFuncMicroProg_type;

/* Entries of the library. Each returns 0 on success. */

/* Runs one function block: funcEntry is the block's entry in the firmware image
 * (image header + the block's offset), workMemWords the start of the non-bit
 * variables of the work memory. *result receives the function's result. */
typedef int32_t (*TPluginCallFunc)(const void* funcEntry, void* workMemWords, int32_t* result);
/* One Modbus RTU request (with its CRC) of `length` bytes in `frame` (a buffer
 * of MOVRA_EXCHANGE_BUFFER_SIZE bytes) for unit `unit`; the answer, with its
 * CRC, is written over the same buffer and its length into *answerLength
 * (an answer shorter than 5 bytes counts as none). */
typedef int32_t (*TPluginExchange)(uint8_t* frame, uint8_t length, uint8_t unit, uint8_t* answerLength);
/* Starts the simulation on the work memory (owned by the program) and the
 * firmware image, which begins with its header; ustFileName is the setpoint
 * file to start from, or NULL. */
typedef int32_t (*TPluginInit)(void* workMem, const void* imageHeader, const char* ustFileName);
/* Releases the simulation. */
typedef int32_t (*TPluginCleanup)(void);
/* The firmware's user function: unpacks the file at `path` (for example into
 * the graph channels). */
typedef int32_t (*TPluginIndividualFunc)(const char* path);

/* One graph channel: GrafCount samples, or NULL when the channel is unused. */
typedef struct TGrafChannel {
    double* Data;
    char Name[MOVRA_GRAF_NAME_SIZE]; /* zero-terminated when shorter */
} TGrafChannel;

/* The interface record. The same layout serves projects with 16-bit and with
 * 32-bit addresses. */
typedef struct TRIFaceGUI {
    OpisFuncMicroProg_type* TblFunc; /* CountFunc entries */
    uint32_t CountFunc;
    TPluginCallFunc CallFunc;
    uint32_t Sign;                   /* the firmware's signature word (at most 65535 for 16-bit projects) */
    TPluginExchange Exchange;
    TPluginInit Init;
    TPluginCleanup Cleanup;
    uint8_t Reserved[256];
    char ProjectDir[MOVRA_IFACE_TEXT_SIZE]; /* written by the program before every Init: the project folder with its trailing separator */
    char ErrorText[MOVRA_IFACE_TEXT_SIZE];  /* text of the last failure */
    TPluginIndividualFunc IndividualFunc;   /* NULL when the firmware has none */
    TGrafChannel GrafChannels[MOVRA_GRAF_CHANNELS];
    double GrafPeriod;                      /* time between two samples */
    uint32_t GrafCount;                     /* samples per channel */
    uint16_t GrafMode;                      /* 1 changes the quick-graph window's controls */
    uint16_t GrafChannelCount;              /* channels in use, at most 32 */
} TRIFaceGUI;

typedef TRIFaceGUI TRIFaceGUIAdr32;

/* The one export of a firmware plug-in library. */
typedef TRIFaceGUI* (*TInitDllIFace)(void);
#define MOVRA_PLUGIN_INIT_EXPORT "InitDllIFace"

/* The descriptor character of pin p (1-based) of function k, or 0 when the
 * record, the function or the pin does not exist. */
static inline unsigned char FuncFlagChar(const TRIFaceGUI* iface, uint32_t k, uint32_t p) {
    if (!iface || !iface->TblFunc || k >= iface->CountFunc) return 0;
    if (p < 1 || p > iface->TblFunc[k].CountPinFunc || !iface->TblFunc[k].PinDesc) return 0;
    return iface->TblFunc[k].PinDesc[p - 1];
}
static inline unsigned char FuncFlagCharAdr32(const TRIFaceGUIAdr32* iface, uint32_t k, uint32_t p) {
    return FuncFlagChar(iface, k, p);
}

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* MOVRA_PLUGIN_IFACE_H */
