#pragma once
// The basic types and result codes of the interfaces.

#include <cstdint>

#include "vst/api/abi.h"

namespace vst {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using TUID = char[16];
using FIDString = const char8*;
using CString = const char8*;
using String128 = TChar[128];

using ParamID = uint32;
using ParamValue = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using NoteExpressionTypeID = uint32;
using NoteExpressionValue = double;
using KnobMode = int32;

inline constexpr uint32 kMaxInt32u = 0xFFFFFFFFu;

// Windows hosts expect the COM HRESULT values; elsewhere the codes count up from -1.
inline constexpr tresult kNoInterface = kComResultCodes ? static_cast<tresult>(0x80004002u) : -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = kComResultCodes ? static_cast<tresult>(0x80070057u) : 2;
inline constexpr tresult kNotImplemented = kComResultCodes ? static_cast<tresult>(0x80004001u) : 3;
inline constexpr tresult kInternalError = kComResultCodes ? static_cast<tresult>(0x80004005u) : 4;
inline constexpr tresult kNotInitialized = kComResultCodes ? static_cast<tresult>(0x8000FFFFu) : 5;
inline constexpr tresult kOutOfMemory = kComResultCodes ? static_cast<tresult>(0x8007000Eu) : 6;

inline constexpr TBool kTrue = 1;
inline constexpr TBool kFalse = 0;

}  // namespace vst
