// Inside of the simulated drive firmware: its state, the firmware image and
// work memory it runs on, and the switches that make it fail on purpose.
// Shared by the entries (sim_firmware.cpp), the function blocks
// (sim_blocks.cpp) and the Modbus exchange (sim_exchange.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_iface.h"

namespace simfw {

// Fields of the firmware image header: byte offsets in the 16-bit and the
// 32-bit header.
enum class Hdr {
    Sign, SizeImage, SizeAllPrm, SizeAllNV, SizeBit, PntState, PntGroup, QuantityGroup, PntUst, QuantityUst,
    PntTek, QuantityTek, PntFunc, QuantityFunc, PntDefault, PntIdent, LengthIdent,
    PntFloat, PntS32, PntS16, PntConstFloat, QuantityConstFloat, PntConstS32, QuantityConstS32, PntConstS16,
    QuantityConstS16,
};

struct Sim {
    TRIFaceGUI iface{};
    // Set by Init.
    bool ready = false;
    bool adr32 = false;                  // the image has the 32-bit header
    std::uint8_t* workMem = nullptr;     // owned by the program
    const std::uint8_t* image = nullptr; // owned by the program; begins with its header
    std::uint32_t imageSize = 0;         // bytes
    std::uint32_t sizeAllPrm = 0;        // bytes of work memory, bit area included
    std::uint32_t sizeBit = 0;           // bytes of the bit area, at the start of the work memory
    std::uint32_t descriptorSize = 0;    // bytes of one parameter descriptor
    std::vector<std::uint8_t> nv;        // the non-volatile memory
    // Graph channel samples.
    std::vector<double> graf[MOVRA_GRAF_CHANNELS];
    // Switches read from the project folder's movra_simfw.cfg at Init (they
    // win over the environment).
    std::vector<std::pair<std::string, std::string>> fileSwitches;
    // The call log (MOVRA_SIMFW_LOG), opened once and kept for the run: a
    // name opened again at each call would follow a folder swapped since.
    struct Log {
        int fd = -1;
        std::string path;  // the name it was opened for
        std::string refused;  // why it was not, when it was not
        // Closed, with nothing noted: the next openCallLog opens afresh.
        void reset();
        ~Log();
    } log;
};

Sim& sim();

// A switch: the project file's value, else the environment's, else "".
std::string switchValue(const char* key);
// Opens the file MOVRA_SIMFW_LOG names, when set, keeping it for every later
// call; "" when it is open or not asked for, else why it cannot be written.
std::string openCallLog();
// Appends a line to the call log, when one is asked for and may be written.
void logCall(const std::string& line);
// Puts a text into ErrorText and returns the failure status.
std::int32_t fail(const std::string& text);
// A switch that names a forced failure ("empty", "num:<offset>" or a text):
// true with the failure prepared when it is set. `what` begins the "num:" text.
bool forcedFailure(const char* key, const char* what, std::int32_t& status);

std::uint32_t hdr(Hdr field);
std::uint16_t rd16(const std::uint8_t* p);
std::uint32_t rd32(const std::uint8_t* p);
void wr16(std::uint8_t* p, std::uint16_t v);
void wr32(std::uint8_t* p, std::uint32_t v);
std::uint16_t modbusCrc(const std::uint8_t* data, std::size_t n);

// Work-memory variables. Word addresses count in bytes from the start of the
// non-bit variables (the work memory plus its bit area); bit numbers address
// the bit area, whose words grow downward from that start (bit n lies in the
// word n div W words below it, W = 16, or 32 in the 32-bit layout).
// The offset of a variable in the TMS320 work-memory layout, for error texts.
std::int64_t tmsOffset(std::uint32_t byteAddress);
bool wordValid(std::uint32_t address, std::uint32_t width);
bool bitValid(std::uint32_t bit);
std::uint8_t* wordPtr(std::uint32_t address);
bool getBit(std::uint32_t bit);
void setBit(std::uint32_t bit, bool value);

// Parameter descriptors of the image, one per entry of the parameter table
// (setpoints first, then current values): parameter i is descriptor i.
std::uint32_t parameterCount();
std::uint32_t setpointCount();
// The value address of descriptor i and its format word.
std::uint32_t descriptorAddress(std::uint32_t i);
std::uint32_t descriptorFlags(std::uint32_t i);
// The low and high limit words of descriptor i; false when it has none.
bool descriptorLimits(std::uint32_t i, std::uint16_t& low, std::uint16_t& high);
// A value of parameter i in the register's units. A based setpoint's register
// holds its base's units, while the image gives its limits and default (and
// the setpoint file its value) in image units, 4096 = the base: those are
// turned into the register's units by the drive's base table (rounded, ties to
// even). Every other value, and one whose base the drive does not hold, stays.
double registerUnits(std::uint32_t i, double imageValue);
// The descriptor that begins at an image offset, or -1.
std::int64_t descriptorAtOffset(std::uint32_t offset);
// The parameter whose code (group * 128 + number in group) is `code`, found
// through the image's group tables (which carry the code of every numbered
// parameter, the high-word entry of a 32-bit pair included), or -1.
std::int64_t parameterOfCode(std::uint32_t code);

// Modbus exchange (sim_exchange.cpp). A handler gets the request frame (unit
// address first, CRC checked) and its length, writes the answer over the
// frame and returns the answer's length with its CRC (answerFrame and
// exceptionFrame append it). Functions beyond the built-in ones are added in
// their own files, registered from a static initializer:
//   static const bool registered = simfw::registerExchangeHandler(0x66, &handler);
// A registered handler is called before Init too (sim().ready is then false).
using ExchangeHandler = std::uint8_t (*)(std::uint8_t* frame, std::uint32_t length);
bool registerExchangeHandler(std::uint8_t function, ExchangeHandler handler);
// Appends the CRC to the first n bytes of the frame; returns n + 2.
std::uint8_t answerFrame(std::uint8_t* frame, std::uint32_t n);
// Turns the frame into the exception answer `code` for its function.
std::uint8_t exceptionFrame(std::uint8_t* frame, std::uint8_t code);

// What the handlers share: the exception codes they answer with and the
// big-endian words of the frames.
enum : std::uint8_t { exFunction = 1, exAddress = 2, exValue = 3, exFailure = 4 };
inline std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
inline void putBe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
inline std::uint8_t finish(std::uint8_t* f, std::uint32_t n) { return answerFrame(f, n); }
inline std::uint8_t exception(std::uint8_t* f, std::uint8_t code) { return exceptionFrame(f, code); }

// Loads the image's constants into their nets and computes its formulas
// (sim_constants.cpp); 0 or a failure status.
std::int32_t loadConstants();

// Fills the graph channels with their records (sim_graphs.cpp).
void fillGraphChannels();

// Function blocks (sim_blocks.cpp).
extern OpisFuncMicroProg_type functionTable[];
extern const std::uint32_t functionCount;
// Runs function k on its pin items; 0 or a failure status.
std::int32_t runBlock(std::uint32_t k, const std::uint8_t* entry, std::int32_t& result);

}  // namespace simfw

extern "C" {
std::int32_t simfwExchange(std::uint8_t* frame, std::uint8_t length, std::uint8_t unit, std::uint8_t* answerLength);
}
