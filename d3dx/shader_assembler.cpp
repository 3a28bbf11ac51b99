// Assembler of Direct3D 9 shader assembly into bytecode tokens.
#include "d3dx/shader_assembler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "d3dx/shader_bytecode.h"

namespace {

using namespace sm;

// Turns shader source text into Direct3D 9 tokens in one pass, checking it against the limits of
// the chosen model. Run cuts the text into lines and hands each non-empty statement to
// ParseStatement, which routes it to the version, dcl, def or instruction parser; these check
// operands and append tokens to out. Declarations and earlier writes are remembered so that later
// reads can be checked, which makes order matter: version first, then declarations, then
// instructions. Errors are collected with their line numbers instead of stopping the walk, and a
// single message is enough to withhold the tokens.
enum Model { Vs11, Vs20, Ps20 };

// What one opcode may do in each model, and how many instruction slots it costs.
struct OpcodeRule {
    const char* name;
    uint32_t opcode;
    bool vs11, vs20, ps20;
    int slots;
    bool scalar; // sources need a replicate swizzle
};

// The three flags stand for vs_1_1, vs_2_0 and ps_2_0, followed by slots and scalar. lrp, for
// example, is refused in vs_1_1 and costs 2 slots in the other two. Names are in lower case
// because ParseStatement lowers the text before the lookup.
const OpcodeRule kRules[] = {
    {"nop", OpNop, true, true, true, 0, false},
    {"mov", OpMov, true, true, true, 1, false},
    {"add", OpAdd, true, true, true, 1, false},
    {"sub", OpSub, true, true, true, 1, false},
    {"mad", OpMad, true, true, true, 1, false},
    {"mul", OpMul, true, true, true, 1, false},
    {"rcp", OpRcp, true, true, true, 1, true},
    {"rsq", OpRsq, true, true, true, 1, true},
    {"dp3", OpDp3, true, true, true, 1, false},
    {"dp4", OpDp4, true, true, true, 1, false},
    {"min", OpMin, true, true, true, 1, false},
    {"max", OpMax, true, true, true, 1, false},
    {"slt", OpSlt, true, true, false, 1, false},
    {"sge", OpSge, true, true, false, 1, false},
    {"exp", OpExp, true, true, true, 1, true},
    {"log", OpLog, true, true, true, 1, true},
    {"lit", OpLit, true, true, false, 1, false},
    {"dst", OpDst, true, true, false, 1, false},
    {"lrp", OpLrp, false, true, true, 2, false},
    {"frc", OpFrc, true, true, true, 3, false},
    {"m4x4", OpM4x4, true, true, true, 4, false},
    {"m4x3", OpM4x3, true, true, true, 3, false},
    {"m3x4", OpM3x4, true, true, true, 4, false},
    {"m3x3", OpM3x3, true, true, true, 3, false},
    {"m3x2", OpM3x2, true, true, true, 2, false},
    {"pow", OpPow, false, true, true, 3, true},
    {"crs", OpCrs, false, true, true, 2, false},
    {"abs", OpAbs, false, true, true, 1, false},
    {"nrm", OpNrm, false, true, true, 3, false},
    {"texkill", OpTexKill, false, false, true, 1, false},
    {"texld", OpTex, false, false, true, 1, false},
    {"expp", OpExpp, true, true, false, 1, true},
    {"logp", OpLogp, true, true, false, 1, true},
    {"cmp", OpCmp, false, false, true, 1, false},
    {"dp2add", OpDp2Add, false, false, true, 2, false},
};

// Returns null for an unknown name, which ParseStatement reports. The model is not looked at here;
// ParseInstruction asks Allowed, so a known opcode in the wrong model gets its own message.
const OpcodeRule* FindRule(const std::string& name) {
    for (const OpcodeRule& rule : kRules) {
        if (name == rule.name)
            return &rule;
    }
    return nullptr;
}

bool Allowed(const OpcodeRule& rule, Model model) {
    return model == Vs11 ? rule.vs11 : model == Vs20 ? rule.vs20 : rule.ps20;
}

const char* ModelName(Model model) {
    return model == Vs11 ? "vs_1_1" : model == Vs20 ? "vs_2_0" : "ps_2_0";
}

struct UsageName {
    const char* name;
    uint32_t usage;
};
// Usage names and their numbers in a dcl token. A trailing index such as the 1 in texcoord1 is cut
// off before the lookup.
const UsageName kUsages[] = {
    {"position", 0}, {"blendweight", 1}, {"blendindices", 2}, {"normal", 3},     {"psize", 4},
    {"texcoord", 5}, {"tangent", 6},     {"binormal", 7},     {"tessfactor", 8}, {"positiont", 9},
    {"color", 10},   {"fog", 11},        {"depth", 12},       {"sample", 13},
};

// Register files: how a name maps to a type and how many each model has.
struct RegisterFile {
    const char* prefix;
    uint32_t type;
    int fixedIndex; // -1: the index follows the prefix
    // Registers available in vs_1_1, vs_2_0 and ps_2_0. A count of 0 means the model lacks the
    // file, which ParseRegister reports differently from an index that is too high.
    int vsCount, vs20Count, psCount;
    // Whether an instruction may read or write the file. Inputs and constants are read-only here,
    // so dcl and def parse their register as a source.
    bool source, destination;
};

// Matched in order by prefix, in lower case. A row whose remaining text does not fit is passed
// over, so odepth is never taken for od with a bad index. Rows with a fixed index accept the bare
// name only.
const RegisterFile kFiles[] = {
    {"opos", RegRastOut, 0, 1, 1, 0, false, true},
    {"ofog", RegRastOut, 1, 1, 1, 0, false, true},
    {"opts", RegRastOut, 2, 1, 1, 0, false, true},
    {"odepth", RegDepthOut, 0, 0, 0, 1, false, true},
    {"od", RegAttrOut, -1, 2, 2, 0, false, true},
    {"ot", RegTexCrdOut, -1, 8, 8, 0, false, true},
    {"oc", RegColorOut, -1, 0, 0, 4, false, true},
    {"r", RegTemp, -1, 12, 12, 12, true, true},
    {"v", RegInput, -1, 16, 16, 2, true, false},
    {"c", RegConst, -1, 96, 256, 32, true, false},
    {"t", RegAddrOrTexture, -1, 0, 0, 8, true, false},
    {"s", RegSampler, -1, 0, 0, 16, true, false},
};

struct Operand {
    Register reg;
    std::string text;
    uint32_t mask = 0xF; // destinations
    // Two bits for each of the four positions, x in the lowest pair, naming the component read
    // there. The identity .xyzw is 0 + (1 << 2) + (2 << 4) + (3 << 6) = 0xE4.
    uint32_t swizzle = kSwizzleIdentity;
    // Stays false for a written .xyzw, since that changes nothing.
    bool hasSwizzle = false;
    uint32_t modifier = SrcNone;
};

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    // isspace is undefined for negative values, so the character goes through unsigned char first.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Blank text gives no parts, which is how nop passes its operand check. A doubled or trailing
// comma gives an empty part, and ParseStatement rejects the statement for it.
std::vector<std::string> SplitOperands(const std::string& s) {
    std::vector<std::string> parts;
    if (Trim(s).empty())
        return parts;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        // At the last operand comma is npos, so the count is huge and substr stops at the end of
        // the string.
        parts.push_back(Trim(s.substr(start, comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// Colour letters are aliases of the position letters, so .rgb and .xyz yield the same bits. -1
// marks a letter that is neither.
int ComponentIndex(char c) {
    switch (c) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

// The assembler's state while it walks one program.
class Assembler {
public:
    // firstLine is the number given to the first line of text, so messages can point into a larger
    // source that contains the program.
    Assembler(const std::string& sourceName, int firstLine)
        : sourceName(sourceName), firstLine(firstLine) {}

    bool Run(const char* text, size_t length, std::vector<uint32_t>* tokens, std::string* errors);

private:
    // Only records the message; the caller has to return by itself if it cannot go on. A non-empty
    // messages string is what makes Run fail.
    void Error(const std::string& what) {
        messages += sourceName + "(" + std::to_string(line) + "): error: " + what + "\n";
    }
    bool ParseVersion(const std::string& statement);
    void ParseStatement(const std::string& statement);
    void ParseDcl(const std::string& name, const std::vector<std::string>& operands);
    void ParseDef(const std::vector<std::string>& operands);
    void ParseInstruction(const OpcodeRule& rule, const std::vector<std::string>& modifiers,
                          const std::vector<std::string>& operands);
    bool ParseRegister(const std::string& text, bool destination, Register* reg);
    bool ParseDestination(const std::string& text, Operand* out);
    bool ParseSource(const std::string& text, Operand* out);
    void CheckSourceReads(const OpcodeRule& rule, const Operand& dst,
                          const std::vector<Operand>& sources);
    uint32_t ComponentsRead(const OpcodeRule& rule, const Operand& dst, int sourceIndex,
                            const Operand& src) const;
    void Emit(uint32_t opcode, const std::vector<uint32_t>& parameters);

    std::string sourceName;
    int firstLine;
    int line = 0;
    std::string messages;
    bool haveVersion = false;
    Model model = Vs11;
    // Set by the first instruction the model allows; from then on dcl is refused. def neither
    // checks nor sets it.
    bool codeStarted = false;
    int slots = 0;
    std::vector<uint32_t> out;
    std::map<uint32_t, uint32_t> declaredInputs;  // index -> mask (v#, or t# in pixel programs)
    std::map<uint32_t, uint32_t> declaredColours; // pixel v# -> mask
    std::set<uint32_t> declaredSamplers;
    std::set<uint32_t> definedConstants;
    // For each r#, the components written so far, bit 0 for x up to bit 3 for w. CheckSourceReads
    // compares reads with it.
    uint32_t tempWritten[32] = {};
    bool wrotePosition = false;
    bool wroteColour = false;
};

bool Assembler::ParseVersion(const std::string& statement) {
    std::string v = Lower(statement);
    if (v == "vs_1_1" || v == "vs.1.1") {
        model = Vs11;
    } else if (v == "vs_2_0" || v == "vs.2.0") {
        model = Vs20;
    } else if (v == "ps_2_0" || v == "ps.2.0") {
        model = Ps20;
    } else {
        Error("the program must start with its version (vs_1_1, vs_2_0 or ps_2_0), found '" +
              statement + "'");
        return false;
    }
    // The version token must be the first word of the program, so it is pushed before haveVersion
    // lets other statements through.
    out.push_back(model == Ps20   ? PixelVersion(2, 0)
                  : model == Vs20 ? VertexVersion(2, 0)
                                  : VertexVersion(1, 1));
    haveVersion = true;
    return true;
}

// Finds the row of kFiles whose prefix and index form fit, then checks in turn that the model has
// the file, that the index is in range and that the access is permitted. reg is filled only on
// success. In vs_1_1, c95 is accepted and c96 is out of range.
bool Assembler::ParseRegister(const std::string& text, bool destination, Register* reg) {
    std::string t = Lower(text);
    for (const RegisterFile& file : kFiles) {
        size_t n = std::strlen(file.prefix);
        if (t.compare(0, n, file.prefix) != 0)
            continue;
        std::string rest = t.substr(n);
        int count = model == Vs11 ? file.vsCount : model == Vs20 ? file.vs20Count : file.psCount;
        int index = file.fixedIndex;
        if (index < 0) {
            // At most three digits, so atoi cannot overflow. Text that is not a plain number may
            // still fit a later row, hence continue rather than an error.
            if (rest.empty() || rest.size() > 3 ||
                rest.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            index = std::atoi(rest.c_str());
        } else if (!rest.empty()) {
            continue;
        }
        if (count == 0) {
            Error("register " + text + " does not exist in " + ModelName(model));
            return false;
        }
        if (index >= count) {
            Error("register " + text + " is out of range (" + ModelName(model) + " has " +
                  std::to_string(count) + ")");
            return false;
        }
        if (destination && !file.destination) {
            Error("register " + text + " cannot be written");
            return false;
        }
        if (!destination && !file.source) {
            Error("register " + text + " cannot be read");
            return false;
        }
        reg->type = file.type;
        reg->index = uint32_t(index);
        return true;
    }
    Error("unknown register '" + text + "'");
    return false;
}

// Splits the text at the dot into a register and a write mask. Without a dot the mask is 0xF, all
// four components.
bool Assembler::ParseDestination(const std::string& text, Operand* out) {
    out->text = text;
    std::string name = text;
    out->mask = 0xF;
    size_t dot = text.find('.');
    if (dot != std::string::npos) {
        name = text.substr(0, dot);
        std::string mask = Lower(text.substr(dot + 1));
        uint32_t bits = 0;
        int last = -1;
        for (char c : mask) {
            int i = ComponentIndex(c);
            // Letters must rise strictly, which also rules out repeats: .xz gives bits 1 + 4 = 5,
            // while .zx and .xx are errors.
            if (i < 0 || i <= last) {
                Error("bad write mask '." + mask + "' on " + name +
                      " (components x, y, z, w in that order)");
                return false;
            }
            bits |= 1u << i;
            last = i;
        }
        // Reached with a dot and nothing after it, as in "r0.".
        if (bits == 0) {
            Error("empty write mask on " + name);
            return false;
        }
        out->mask = bits;
    }
    return ParseRegister(Trim(name), true, &out->reg);
}

// Takes off a leading minus, then the swizzle, and leaves the bare register name to ParseRegister.
// The original text is kept for error messages.
bool Assembler::ParseSource(const std::string& text, Operand* out) {
    out->text = text;
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '-') {
        out->modifier = SrcNegate;
        t = Trim(t.substr(1));
    }
    size_t dot = t.find('.');
    std::string name = t;
    if (dot != std::string::npos) {
        name = t.substr(0, dot);
        std::string swizzle = Lower(t.substr(dot + 1));
        if (swizzle.empty() || swizzle.size() > 4) {
            Error("bad swizzle '." + swizzle + "' on " + name);
            return false;
        }
        uint32_t bits = 0;
        int component = 0;
        for (size_t i = 0; i < 4; ++i) {
            if (i < swizzle.size()) {
                // component outlives the loop step, so positions past the end reuse the last
                // letter. .xy becomes x, y, y, y, which is 0x54, and .w becomes 0xFF.
                component = ComponentIndex(swizzle[i]);
                if (component < 0) {
                    Error("bad swizzle '." + swizzle + "' on " + name);
                    return false;
                }
            }
            bits |= uint32_t(component) << (2 * i); // short swizzles repeat their last letter
        }
        out->swizzle = bits;
        out->hasSwizzle = bits != kSwizzleIdentity;
    }
    // No register name contains an underscore, so ParseRegister would refuse this as well; the
    // test here gives a more useful message.
    if (name.find('_') != std::string::npos) {
        Error("source modifier on '" + text + "' is not available in " + ModelName(model) +
              " (only negation is)");
        return false;
    }
    return ParseRegister(Trim(name), false, &out->reg);
}

void Assembler::Emit(uint32_t opcode, const std::vector<uint32_t>& parameters) {
    // vs_1_1 instruction tokens carry no length, so 0 is passed. The 2.0 models store the number
    // of parameter tokens that follow.
    uint32_t length = model == Vs11 ? 0 : uint32_t(parameters.size());
    out.push_back(InstructionToken(opcode, length));
    out.insert(out.end(), parameters.begin(), parameters.end());
}

void Assembler::ParseDcl(const std::string& name, const std::vector<std::string>& operands) {
    if (codeStarted) {
        Error("declarations must come before the first instruction");
        return;
    }
    if (operands.size() != 1) {
        Error(name + " takes one register");
        return;
    }
    Operand dst;
    // ParseStatement lets through only "dcl" or names starting with "dcl_", so skipping four
    // characters leaves the usage or the sampler type.
    std::string suffix = name.size() > 3 ? name.substr(4) : std::string();
    // Samplers are recognised by the first letter of the register, because their suffix names a
    // texture type and not a usage.
    bool sampler = Lower(Trim(operands[0])).compare(0, 1, "s") == 0;
    if (sampler) {
        if (model != Ps20) {
            Error("samplers exist only in pixel programs here");
            return;
        }
        uint32_t type = suffix == "2d" ? 2 : suffix == "cube" ? 3 : suffix == "volume" ? 4 : 0;
        if (type == 0) {
            Error("sampler declaration needs dcl_2d, dcl_cube or dcl_volume, found " + name);
            return;
        }
        if (!ParseRegister(Trim(operands[0]), false, &dst.reg))
            return;
        if (!declaredSamplers.insert(dst.reg.index).second) {
            Error("sampler s" + std::to_string(dst.reg.index) + " declared twice");
            return;
        }
        // Bit 31 marks a parameter token and the texture type sits from bit 27 up: for dcl_2d,
        // 0x80000000 + (2 << 27) = 0x90000000.
        Emit(OpDcl, {0x80000000u | (type << 27), DestinationToken(RegSampler, dst.reg.index, 0xF)});
        return;
    }
    // Inputs are declared with a write mask, which ParseDestination would
    // refuse for read-only registers: parse the mask here.
    std::string reg = Trim(operands[0]);
    uint32_t mask = 0xF;
    size_t dot = reg.find('.');
    if (dot != std::string::npos) {
        Operand masked;
        // Puts the mask on r0, a writable register in all three models, so ParseDestination can
        // check it. Only the mask is kept.
        std::string maskText = "r0" + reg.substr(dot);
        if (!ParseDestination(maskText, &masked))
            return;
        mask = masked.mask;
        reg = reg.substr(0, dot);
    }
    if (!ParseRegister(reg, false, &dst.reg))
        return;
    if (model == Ps20) {
        if (!suffix.empty()) {
            Error("pixel program inputs are declared with plain dcl, found " + name);
            return;
        }
        if (dst.reg.type != RegInput && dst.reg.type != RegAddrOrTexture) {
            Error("dcl in a pixel program declares v# or t#, found " + reg);
            return;
        }
        // v0 and t0 are different registers with the same index, so pixel programs keep them in
        // two tables. CheckSourceReads looks in the matching one.
        auto& table = dst.reg.type == RegInput ? declaredColours : declaredInputs;
        // emplace reports false if the index is already present, and the first declaration's mask
        // is kept.
        if (!table.emplace(dst.reg.index, mask).second) {
            Error("register " + reg + " declared twice");
            return;
        }
        Emit(OpDcl, {0x80000000u, DestinationToken(dst.reg.type, dst.reg.index, mask)});
        return;
    }
    if (dst.reg.type != RegInput) {
        Error("dcl in a vertex program declares an input register v#, found " + reg);
        return;
    }
    std::string usageName = suffix;
    uint32_t usageIndex = 0;
    // Splits the name from its index; no digits means index 0. dcl_texcoord1 gives usage 5 and
    // index 1, so the first parameter below is 0x80010005.
    size_t digits = usageName.find_first_of("0123456789");
    if (digits != std::string::npos) {
        usageIndex = uint32_t(std::atoi(usageName.c_str() + digits));
        usageName = usageName.substr(0, digits);
    }
    const UsageName* usage = nullptr;
    for (const UsageName& u : kUsages) {
        if (usageName == u.name)
            usage = &u;
    }
    // The token keeps the usage index in four bits, so 15 is the highest that fits.
    if (!usage || usageIndex > 15) {
        Error("unknown input usage in '" + name + "'");
        return;
    }
    if (!declaredInputs.emplace(dst.reg.index, mask).second) {
        Error("register " + reg + " declared twice");
        return;
    }
    Emit(OpDcl, {0x80000000u | usage->usage | (usageIndex << 16),
                 DestinationToken(RegInput, dst.reg.index, mask)});
}

void Assembler::ParseDef(const std::vector<std::string>& operands) {
    if (operands.size() != 5) {
        Error("def takes a constant register and four numbers");
        return;
    }
    Register reg;
    if (!ParseRegister(operands[0], false, &reg))
        return;
    if (reg.type != RegConst) {
        Error("def defines a constant register c#, found " + operands[0]);
        return;
    }
    std::vector<uint32_t> parameters = {DestinationToken(RegConst, reg.index, 0xF)};
    for (int i = 1; i < 5; ++i) {
        const char* begin = operands[i].c_str();
        char* end = nullptr;
        float value = std::strtof(begin, &end);
        // strtof stops at the first character it cannot use. end == begin means there was no
        // number, and a character left at end means text followed it.
        if (end == begin || *end != '\0') {
            Error("def: '" + operands[i] + "' is not a number");
            return;
        }
        // The token holds the float's own bit pattern, so the bytes are copied instead of
        // converting the value: 1.0 becomes 0x3F800000.
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        parameters.push_back(bits);
    }
    definedConstants.insert(reg.index);
    Emit(OpDef, parameters);
}

// Returns the register components an instruction really reads, as a mask. Each opcode consumes
// certain operand positions, and the swizzle then says which component stands at each of them.
uint32_t Assembler::ComponentsRead(const OpcodeRule& rule, const Operand& dst, int sourceIndex,
                                   const Operand& src) const {
    // Maps positions to components. Positions 0x7 with .wwww give 0x8: three positions, but only w
    // is read.
    auto swizzled = [&](uint32_t positions) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            if (positions & (1u << i))
                bits |= 1u << ((src.swizzle >> (2 * i)) & 3);
        }
        return bits;
    };
    switch (rule.opcode) {
    case OpDp3:
    case OpCrs:
    case OpNrm:
    case OpM3x4:
    case OpM3x3:
    case OpM3x2:
        return swizzled(0x7);
    case OpDp4:
    case OpM4x4:
    case OpM4x3:
    case OpTex:
    case OpTexKill:
        return swizzled(0xF);
    case OpDp2Add:
        // The first two operands supply two components each, the third a single value taken from
        // the last position.
        return sourceIndex < 2 ? swizzled(0x3) : swizzled(0x8);
    case OpLit:
        // lit uses x, y and w of its source and ignores z.
        return swizzled(0xB);
    case OpDst:
        // dst takes y and z from its first source, y and w from its second.
        return sourceIndex == 0 ? swizzled(0x6) : swizzled(0xA);
    default:
        // A scalar operand has the same component at each position, so looking at the last is
        // enough. Other instructions work by component and read only what the write mask keeps:
        // mov r0.x, r1 needs only r1.x.
        return rule.scalar ? swizzled(0x8) : swizzled(dst.mask);
    }
}

// Checks that what an instruction reads has been declared or written, then applies the model's
// limits on registers read at once. It reports problems without stopping the caller. The sets hold
// distinct registers, so mul r0, c1, c1 counts one constant.
void Assembler::CheckSourceReads(const OpcodeRule& rule, const Operand& dst,
                                 const std::vector<Operand>& sources) {
    std::set<uint32_t> constants, inputs, textures, colours;
    for (size_t i = 0; i < sources.size(); ++i) {
        const Operand& src = sources[i];
        uint32_t read = ComponentsRead(rule, dst, int(i), src);
        // A matrix operand names its first row and takes the following registers too: m4x3 with c4
        // reads c4, c5 and c6. Only the second source is the matrix, so the vector stays one
        // register.
        int rows = rule.opcode == OpM4x4 || rule.opcode == OpM3x4   ? 4
                   : rule.opcode == OpM4x3 || rule.opcode == OpM3x3 ? 3
                   : rule.opcode == OpM3x2                          ? 2
                                                                    : 1;
        int registers = i == 1 ? rows : 1;
        for (int k = 0; k < registers; ++k) {
            uint32_t index = src.reg.index + uint32_t(k);
            switch (src.reg.type) {
            case RegTemp:
                // Each component read must have been written earlier. After mov r0.xy alone,
                // reading r0.z is an error.
                if (index >= 12 || (tempWritten[index] & read) != read) {
                    Error("r" + std::to_string(index) + " is read before it is written");
                }
                break;
            case RegConst:
                // A matrix operand counts once: its rows are one read.
                if (k == 0)
                    constants.insert(index);
                break;
            case RegInput:
                if (model == Ps20) {
                    colours.insert(index);
                    if (!declaredColours.count(index)) {
                        Error("v" + std::to_string(index) + " is read but not declared");
                    }
                } else {
                    inputs.insert(index);
                    if (!declaredInputs.count(index)) {
                        Error("v" + std::to_string(index) + " is read but not declared");
                    }
                }
                break;
            case RegAddrOrTexture:
                textures.insert(index);
                if (!declaredInputs.count(index)) {
                    Error("t" + std::to_string(index) + " is read but not declared");
                }
                break;
            case RegSampler:
                if (!declaredSamplers.count(index)) {
                    Error("s" + std::to_string(index) + " is used but not declared");
                }
                break;
            default:
                break;
            }
        }
    }
    if (model != Ps20) {
        if (constants.size() > 1)
            Error("a vertex instruction can read only one constant register");
        if (inputs.size() > 1)
            Error("a vertex instruction can read only one input register");
    } else {
        if (constants.size() > 2)
            Error("a pixel instruction can read only two constant registers");
        if (textures.size() > 1)
            Error("a pixel instruction can read only one t# register");
        if (colours.size() > 1)
            Error("a pixel instruction can read only one v# register");
    }
}

// Checks opcode, modifiers, operand count, operands and swizzles in that order, and most failures
// return at once. Only a statement that gets through is recorded in the written masks and slots
// and emitted.
void Assembler::ParseInstruction(const OpcodeRule& rule, const std::vector<std::string>& modifiers,
                                 const std::vector<std::string>& operands) {
    if (!Allowed(rule, model)) {
        Error(std::string(rule.name) + " is not an instruction of " + ModelName(model));
        return;
    }
    codeStarted = true;
    uint32_t resultModifier = 0;
    for (const std::string& m : modifiers) {
        // The saturate and partial precision modifiers exist only for pixel programs here. They
        // end up in the destination token, not in the opcode.
        if (m == "sat" && model == Ps20) {
            resultModifier |= kResultSaturate;
        } else if (m == "pp" && model == Ps20) {
            resultModifier |= kResultPartialPrecision;
        } else {
            Error("instruction modifier _" + m + " is not available in " + ModelName(model));
            return;
        }
    }
    if (rule.opcode == OpNop) {
        if (!operands.empty())
            Error("nop takes no operands");
        Emit(OpNop, {});
        return;
    }
    int sources = rule.opcode == OpTexKill ? 0 : SourceCount(rule.opcode);
    // One destination plus the sources: mad has three sources, so it takes four operands.
    if (int(operands.size()) != 1 + sources) {
        Error(std::string(rule.name) + " takes " + std::to_string(1 + sources) +
              " operands, found " + std::to_string(operands.size()));
        return;
    }
    Operand dst;
    std::vector<Operand> srcs(static_cast<size_t>(sources));
    if (rule.opcode == OpTexKill) {
        // texkill names the register it tests as its destination parameter.
        if (!ParseRegister(operands[0], false, &dst.reg))
            return;
        if (dst.reg.type != RegTemp && dst.reg.type != RegAddrOrTexture) {
            Error("texkill tests r# or t#, found " + operands[0]);
            return;
        }
        // The register is tested, not written, so it is checked as a source. The default identity
        // swizzle makes all four components count as read, and an r# must have been written in
        // full.
        Operand asSource = dst;
        CheckSourceReads(rule, dst, {asSource});
        slots += rule.slots;
        Emit(OpTexKill, {DestinationToken(dst.reg.type, dst.reg.index, 0xF)});
        return;
    }
    if (!ParseDestination(operands[0], &dst))
        return;
    for (int i = 0; i < sources; ++i) {
        if (!ParseSource(operands[size_t(i) + 1], &srcs[size_t(i)]))
            return;
        if (srcs[size_t(i)].reg.type == RegSampler && !(rule.opcode == OpTex && i == 1)) {
            Error("sampler " + operands[size_t(i) + 1] + " can only be the last operand of texld");
            return;
        }
    }
    if (rule.scalar) {
        for (const Operand& s : srcs) {
            uint32_t x = s.swizzle & 3;
            // Multiplying by 0x55 repeats a two-bit value in all four positions: z is 2 and gives
            // 0xAA. A source with no swizzle is 0xE4 and fails, so the component has to be spelled
            // out.
            if (s.swizzle != x * 0x55) {
                Error(std::string(rule.name) + " needs a replicate swizzle (.x, .y, .z or .w) on " +
                      s.text);
                return;
            }
        }
    }
    if (model == Ps20) {
        for (const Operand& s : srcs) {
            uint32_t x = s.swizzle & 3;
            // ps_2_0 takes only these patterns. Since short swizzles are padded first, .xy arrives
            // as 0x54 and is refused, while .x arrives as a replicate and passes.
            bool ok = s.swizzle == kSwizzleIdentity || s.swizzle == x * 0x55 ||
                      s.swizzle == 0xC9 /* yzxw */ || s.swizzle == 0xD2 /* zxyw */;
            if (!ok) {
                Error("swizzle on " + s.text +
                      " is not available in ps_2_0 (only .xyzw, replicates, .yzxw, .zxyw)");
                return;
            }
        }
    }
    if (rule.opcode == OpTex) {
        if (dst.reg.type != RegTemp || dst.mask != 0xF) {
            Error("texld writes a whole temporary register r#");
            return;
        }
        // A written .xyzw still counts as plain, because hasSwizzle is false for it.
        if ((srcs[0].reg.type != RegAddrOrTexture && srcs[0].reg.type != RegTemp) ||
            srcs[0].hasSwizzle || srcs[0].modifier) {
            Error("texld reads its coordinates from a plain t# or r#");
            return;
        }
        if (srcs[1].reg.type != RegSampler) {
            Error("texld samples from a sampler s#, found " + srcs[1].text);
            return;
        }
    }
    if (rule.opcode == OpCrs && (dst.mask & 0x8)) {
        Error("crs cannot write the w component");
        return;
    }
    // Relies on the matrix opcodes being numbered consecutively from m4x4 to m3x2. The rows have
    // to come from registers that can be addressed one after another.
    if ((rule.opcode >= OpM4x4 && rule.opcode <= OpM3x2) && srcs[1].reg.type != RegConst &&
        srcs[1].reg.type != RegTemp) {
        Error(std::string(rule.name) + " takes its matrix from c# or r# registers");
        return;
    }
    // Must come before the destination is marked as written. Otherwise add r0, r0, r1 would count
    // its own result as an earlier write of r0.
    CheckSourceReads(rule, dst, srcs);

    // Masks add up over several instructions: writing .xy and later .zw makes the register fully
    // readable.
    if (dst.reg.type == RegTemp)
        tempWritten[dst.reg.index] |= dst.mask;
    // Index 0 of this file is oPos; 1 and 2 are fog and point size, which do not satisfy the final
    // check in Run.
    if (dst.reg.type == RegRastOut && dst.reg.index == 0)
        wrotePosition = true;
    if (dst.reg.type == RegColorOut && dst.reg.index == 0)
        wroteColour = true;
    slots += rule.slots;

    // Destination first, then the sources in written order.
    std::vector<uint32_t> parameters = {
        DestinationToken(dst.reg.type, dst.reg.index, dst.mask, resultModifier)};
    for (const Operand& s : srcs) {
        parameters.push_back(SourceToken(s.reg.type, s.reg.index, s.swizzle, s.modifier));
    }
    Emit(rule.opcode, parameters);
}

void Assembler::ParseStatement(const std::string& statement) {
    // Until a version has been accepted, statements are tried as the version line, because the
    // other parsers depend on the model.
    if (!haveVersion) {
        ParseVersion(statement);
        return;
    }
    // The name ends at the first space or tab and the rest is the operand list. Only the name is
    // lowered here; the register parsers lower their own text.
    size_t space = statement.find_first_of(" \t");
    std::string name = Lower(statement.substr(0, space));
    std::vector<std::string> operands =
        SplitOperands(space == std::string::npos ? std::string() : statement.substr(space));
    for (const std::string& o : operands) {
        if (o.empty()) {
            Error("empty operand in '" + statement + "'");
            return;
        }
    }
    // Handled before names are split at underscores, since what follows dcl_ is a usage or a
    // texture type, not an instruction modifier.
    if (name.compare(0, 3, "dcl") == 0 && (name.size() == 3 || name[3] == '_')) {
        ParseDcl(name, operands);
        return;
    }
    if (name == "def") {
        ParseDef(operands);
        return;
    }
    // The first part is the opcode and the others are modifiers: mul_sat_pp becomes mul with sat
    // and pp.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t u = name.find('_', start);
        parts.push_back(name.substr(start, u - start));
        if (u == std::string::npos)
            break;
        start = u + 1;
    }
    const OpcodeRule* rule = FindRule(parts[0]);
    if (!rule) {
        Error("unknown instruction '" + parts[0] + "'");
        return;
    }
    ParseInstruction(*rule, std::vector<std::string>(parts.begin() + 1, parts.end()), operands);
}

// Meant to be called once per object, because messages, slots and tokens only accumulate. *tokens
// is empty after a failure, and *errors is empty after a success.
bool Assembler::Run(const char* text, size_t length, std::vector<uint32_t>* tokens,
                    std::string* errors) {
    size_t at = 0;
    line = firstLine;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        std::string content(text + at, end - at);
        // Cuts at whichever comment mark comes first. If neither occurs both searches give npos,
        // the largest value, and nothing is cut.
        size_t comment = std::min(content.find("//"), content.find(';'));
        if (comment != std::string::npos)
            content.resize(comment);
        // Also removes the carriage return left at the end of a line by CR LF text.
        content = Trim(content);
        if (!content.empty())
            ParseStatement(content);
        at = end + 1;
        // Skipped when the last line has no newline, so the whole-program messages below name that
        // last line and not one after it.
        if (at <= length)
            ++line;
    }
    // The whole-program checks only speak when each line was understood.
    if (!haveVersion) {
        Error("empty program: no version line");
    } else if (messages.empty() && model == Ps20 && !wroteColour) {
        Error("the pixel program never writes oC0");
    } else if (messages.empty() && model != Ps20 && !wrotePosition) {
        Error("the vertex program never writes oPos");
    }
    int limit = model == Ps20 ? 96 : 128;
    if (slots > limit) {
        Error("the program needs " + std::to_string(slots) + " instruction slots, " +
              ModelName(model) + " has " + std::to_string(limit));
    }
    tokens->clear();
    if (!messages.empty()) {
        *errors = messages;
        return false;
    }
    out.push_back(InstructionToken(OpEnd, 0));
    *tokens = out;
    errors->clear();
    return true;
}

} // namespace

// A new Assembler for each program keeps declarations and written masks from leaking into the next
// one.
bool AssembleShaderText(const char* text, size_t length, const std::string& sourceName,
                        int firstLine, std::vector<uint32_t>* tokens, std::string* errors) {
    Assembler assembler(sourceName, firstLine);
    return assembler.Run(text, length, tokens, errors);
}
