/*
 * Makes the SDK's components known to the component registry under fixed names, then registers the
 * consent dialog's actions.
 */
#include "services/register_service_components.h"

#include "engine/core/component_registry.h"
#include "services/consent_dialog.h"
#include "services/event_analytics_gate.h"
#include "services/impression_achivements.h"
#include "services/notification_controller.h"
#include "services/orvane_internal_behaviour.h"
#include "services/playtime_achivements.h"

namespace bw {

void RegisterServiceComponents() {
    // Each string repeats its class name; for PlaytimeAchivements it is also what TypeName
    // returns, so a rename has to change both together.
    ComponentRegistry::Register<OrvaneInternalBehaviour>("OrvaneInternalBehaviour");
    ComponentRegistry::Register<EventAnalyticsGate>("EventAnalyticsGate");
    ComponentRegistry::Register<NotificationController>("NotificationController");
    ComponentRegistry::Register<ImpressionAchivements>("ImpressionAchivements");
    ComponentRegistry::Register<PlaytimeAchivements>("PlaytimeAchivements");
    ComponentRegistry::Register<ConsentDialog>("ConsentDialog");
    ConsentDialog::RegisterActions();
}

}  // namespace bw
