/*
 * Turns game and ad happenings into analytics events with fixed names and parameters. The class
 * holds no state, so its static methods need no object, and the click and show events do not
 * depend on Init having run.
 */
#include "ads/facade/QFirebase.hpp"

#include "sdk/analytics/analytics.hpp"

using sdk::analytics::Analytics;
using sdk::analytics::Parameter;
namespace event = sdk::analytics::event;
namespace param = sdk::analytics::param;

void QFirebase::Init() {
    // Sent together: one flush to disk for the batch.
    Analytics::Batch batch;
    // The batch above must stay a named local: it covers the events logged until Init returns.
    Analytics::log_event(event::login);
    // Single-precision values widened to double, as the service receives them.
    Analytics::log_event("progress", "percent", static_cast<double>(0.4f));
    Analytics::log_event(event::post_score, param::score, int32_t{42});
    Analytics::log_event(event::join_group, param::group_id, "spoon_welders");
    Analytics::log_event(event::level_up,
                         {Parameter(param::level, int64_t{5}), Parameter(param::character, "mrspoon"),
                          Parameter("hit_accuracy", static_cast<double>(3.14f))});
}

void QFirebase::BannerClick() {
    Analytics::log_event("BannerClick", "ckick", int32_t{1});
}
void QFirebase::InterClick() {
    Analytics::log_event("InterClick", "ckick", int32_t{1});
}
void QFirebase::InterShow(std::string _result) {
    // The view borrows _result, which lives until this call returns. The result is logged as text,
    // not as a boolean.
    Analytics::log_event("InterShow", "show", std::string_view(_result));
}
