#pragma once

namespace quorvel {

/// The reader's say in how documents are laid out.
struct LayoutSettings {
    double min_margin = 32;      ///< The least side margin, in pixels.
    double margin_fraction = 0;  ///< The side margin as a share of the view's width.
    double margin_y = 24;        ///< Above the first block and below the last, in pixels.
    double line_spacing = 1.3;
    int measure_chars = 0;        ///< The longest line in average letters; 0 for no limit.
    double image_fraction = 0.6;  ///< The share of the column that a picture may take.
    bool justify = false;
    bool auto_links = false;        ///< Bare addresses in the text become links.
    bool auto_images = false;       ///< Addresses of pictures in the text are shown as pictures.
    bool auto_list_columns = true;  ///< Long lists of web content may be set in columns.
    double ui_scale = 1;

    bool operator==(const LayoutSettings&) const = default;
};

}  // namespace quorvel
