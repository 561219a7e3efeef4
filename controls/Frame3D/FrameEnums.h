#pragma once
// The frame's enumerations, with the member names a property browser shows.
// Properties hold plain 32-bit integers, so a host may store any value; the
// painter treats values outside these lists as its tables say.

namespace cadrelle::frame3d {

enum enuBorderTypes : int {
    NoneBorder = 0,
    FrameInserted = 1,
    FrameRaised = 2,
    PanelFlatShadow = 3,
    PanelFlatHighlight = 4,
    PanelRaised = 5,
    PanelInserted = 6,
    rFrameInserted = 7,
    rFrameRaised = 8,
    rPanelFlatShadow = 9,
    rPanelFlatHighlight = 10,
    rPanelRaised = 11,
    rPanelInserted = 12,
    rNoneBorder = 13,
};

enum enuBevelInner : int {
    NoneBevel = 0,
    InsertedBevel = 1,
    RaisedBevel = 2,
    FlatShadow = 3,
    FlatHighlight = 4,
};

enum enuCaption3D : int { FlatCaption = 0, InsertedCaption = 1, RaisedCaption = 2 };

enum enuCaptionLocation : int { InsideFrame = 0, InFrame = 1 };

enum enuFloodType : int { LeftToRight = 0, BottomToTop = 1 };

enum enuCaptionAlignment : int {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

enum enuFillGradient : int { NoneGradient = 0, FillHorizontal = 1, FillVertical = 2 };

} // namespace cadrelle::frame3d
