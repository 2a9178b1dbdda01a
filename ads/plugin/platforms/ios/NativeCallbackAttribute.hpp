// SPDX-License-Identifier: MIT
// Marks a static operation that native code calls back. It keeps nothing; nothing carries it in this build.
#pragma once
#include <typeinfo>

class NativeCallbackAttribute {
  public:
    explicit NativeCallbackAttribute(const std::type_info& _type) { (void)_type; }
};
