#pragma once

// The product's identity as the container shows and stores it.
namespace QBProductInfo
{
inline constexpr const char* productName = "Nimbra";
// project(VERSION) in the top CMakeLists.txt, the plug-in's version in every format.
inline constexpr const char* version = NIMBRA_VERSION;
} // namespace QBProductInfo
