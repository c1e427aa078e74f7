#pragma once

// The product's identity as the container shows and stores it.
namespace QBProductInfo
{
inline constexpr const char* productName = "Nimbra";
inline constexpr const char* version = "1.0.1";
} // namespace QBProductInfo
