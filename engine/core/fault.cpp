/*
 * Turns an exception caught around a component's code into one error line naming the phase and the
 * object.
 */
#include "engine/core/fault.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"

namespace engine {

std::string type_name(const Component& c) {
    const char* raw = typeid(c).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the pointer must release it with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

void report_fault(const Component& c, std::string_view what, std::exception_ptr error) {
    std::string message = "unknown exception";
    try {
        // An exception_ptr can only be inspected by rethrowing it; a null one, or a type not
        // derived from std::exception, keeps the default message.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    std::string line = "Exception in ";
    line += what;
    line += " on '";
    line += c.object().name();
    line += "': ";
    line += message;
    Log::error(line);
}

}  // namespace engine
