#pragma once

#include <string>

#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

struct SubscriptionsPanel {
    FieldText<1024> address;
    std::string pending_removal;  ///< The source whose row asks for confirmation.
};

/// The panel of the pages, feeds and accounts that are watched for news.
void subscriptions_panel(Frame& frame, SubscriptionsPanel& panel);

}  // namespace quorvel::chrome
