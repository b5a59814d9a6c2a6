#pragma once

#include <cstdint>

#include "foundation/rect.h"
#include "foundation/rgba.h"

namespace quorvel {

/// The groups in which the chrome's windows are drawn. `Main` goes straight into the program's window; each
/// of the others is drawn at its turn among the panes and tool windows.
enum class UiPanelLayer : std::uint8_t {
    Main,
    FindBar,
    EditBar,
    ReplyEditor,
    Bookmarks,
    Subscriptions,
    Styles,
    StyleManager,
    Annotations,
    Context,
    NostrExplorer,
    LemmyExplorer,
    Certificates,
    Cookies,
    Identities,
    RelatedSites,
    MatrixExplorer,
};

inline constexpr UiPanelLayer kLastPanelLayer = UiPanelLayer::MatrixExplorer;

/// An opaque fill that the target holds where a panel is drawn, painted there right before it, as a tool
/// window's paper is; on it, the panel can be drawn from a picture of itself.
struct PanelGround {
    Rect rect;
    Rgba color;
};

class PanelSet {
public:
    constexpr void insert(UiPanelLayer layer) { bits_ |= bit(layer); }
    constexpr bool contains(UiPanelLayer layer) const { return (bits_ & bit(layer)) != 0; }

private:
    static constexpr std::uint32_t bit(UiPanelLayer layer) { return 1u << static_cast<unsigned>(layer); }

    std::uint32_t bits_ = 0;
};

}  // namespace quorvel
