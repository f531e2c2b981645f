// Field registration of the UI's components, so prefabs and scenes can carry whole screens.
#include "platform/data/registry.h"
#include "platform/data/structcodec.h"
#include "platform/ui/ui.h"

namespace platform {

// Gives RectOffset its JSON conversions, which must stand in its own namespace to be found by
// argument lookup. A key left out takes the value of a default RectOffset, so {"left": 8} reads as
// left 8 and 0 for the other three edges.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RectOffset, left, right, top, bottom)

PLATFORM_REGISTER_ENUM(TextAnchor, {{"UpperLeft", TextAnchor::UpperLeft},
                                    {"UpperCenter", TextAnchor::UpperCenter},
                                    {"UpperRight", TextAnchor::UpperRight},
                                    {"MiddleLeft", TextAnchor::MiddleLeft},
                                    {"MiddleCenter", TextAnchor::MiddleCenter},
                                    {"MiddleRight", TextAnchor::MiddleRight},
                                    {"LowerLeft", TextAnchor::LowerLeft},
                                    {"LowerCenter", TextAnchor::LowerCenter},
                                    {"LowerRight", TextAnchor::LowerRight}});
PLATFORM_REGISTER_ENUM(Image::Type, {{"Simple", Image::Type::Simple},
                                     {"Filled", Image::Type::Filled},
                                     {"Sliced", Image::Type::Sliced}});
// The method also decides how the plain integer fillOrigin is read: 1 means right for Horizontal
// and Radial360 but top for Vertical, so changing one in data usually means checking the other.
PLATFORM_REGISTER_ENUM(Image::FillMethod, {{"Horizontal", Image::FillMethod::Horizontal},
                                           {"Vertical", Image::FillMethod::Vertical},
                                           {"Radial360", Image::FillMethod::Radial360}});
PLATFORM_REGISTER_ENUM(Slider::Direction, {{"LeftToRight", Slider::Direction::LeftToRight},
                                           {"RightToLeft", Slider::Direction::RightToLeft},
                                           {"BottomToTop", Slider::Direction::BottomToTop},
                                           {"TopToBottom", Slider::Direction::TopToBottom}});

// Anchors, pivot and size before the anchored position: each setter lays the rect out at once.
PLATFORM_REGISTER_COMPONENT(RectTransform) {
    // sizeDelta is relative to the anchors, so it only makes sense together with them: with
    // anchors x 0 and 1 in a parent 300 wide, a sizeDelta x of -20 gives a width of 280, while
    // with equal anchors it is the width itself.
    type.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}

PLATFORM_REGISTER_COMPONENT(Canvas) {
    // Plain fields are enough here for sortingOrder: UISystem::canvases() reads it again on each
    // call, so nothing has to be told of a change.
    type.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

// Graphic can't be created by itself (its constructor is protected); it is registered so that
// Image and AText can take in these two fields through Base<Graphic>.
PLATFORM_REGISTER_COMPONENT(Graphic) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

PLATFORM_REGISTER_COMPONENT(Image) {
    // fillAmount goes through its setter because it must stay within 0..1; the other members have
    // no such rule and are written directly.
    type.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)  // "type" names the component in a file
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("border", &Image::border)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
}

PLATFORM_REGISTER_COMPONENT(AText) {
    // The setter calls the virtual SetText, so on a RichText it reaches the override and the runs
    // follow the text. Writing the string directly would leave them behind.
    type.Base<Graphic>()
        .Field("font", &AText::font)
        .Field("fontSize", &AText::fontSize)
        .Field("bold", &AText::bold)
        .Field("alignment", &AText::alignment)
        .Property("text", &AText::text, [](AText& t, std::string s) { t.SetText(std::move(s)); });
}
PLATFORM_REGISTER_COMPONENT(Text) {
    type.Base<AText>();
}
// The runs are not registered, as they derive from the text.
PLATFORM_REGISTER_COMPONENT(RichText) {
    type.Base<AText>();
}

PLATFORM_REGISTER_COMPONENT(Selectable) {
    // The accessors of targetGraphic deal in raw pointers while the property carries a Ref, so the
    // two lambdas convert; an empty Ref arrives as null. The pressed flag is left out because it
    // belongs to a pointer currently down.
    type.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor)
        .Property(
            "targetGraphic", [](const Selectable& s) { return Ref<Graphic>(s.targetGraphic()); },
            [](Selectable& s, Ref<Graphic> g) { s.SetTargetGraphic(g.get()); });
}
PLATFORM_REGISTER_COMPONENT(Button) {
    type.Base<Selectable>();
}

// The range and rounding before the value, which they clamp.
PLATFORM_REGISTER_COMPONENT(Slider) {
    // With value set first, a 7 meant for a range of 0 to 10 would be clamped to the default
    // maximum of 1. fillRect and handleRect are plain fields, so assigning them moves nothing;
    // Start() updates the visuals once they are in place.
    type.Base<Selectable>()
        .Field("direction", &Slider::direction)
        .Field("draggable", &Slider::draggable)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValue);
}

PLATFORM_REGISTER_COMPONENT(Toggle) {
    // isOn comes before group: a toggle starts on, and a group that allows no switching off keeps
    // its last toggle on, so an isOn of false could be refused if the toggle had already joined.
    type.Base<Selectable>()
        .Field("graphic", &Toggle::graphic)
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Property(
            "group", [](const Toggle& t) { return Ref<ToggleGroup>(t.group()); },
            [](Toggle& t, Ref<ToggleGroup> g) { t.SetGroup(g.get()); });
}
// The list of members is not registered, since each toggle names its group through its own "group"
// property.
PLATFORM_REGISTER_COMPONENT(ToggleGroup) {
    type.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

// Its listeners are code; the component itself makes a prefab's object a pointer control.
PLATFORM_REGISTER_COMPONENT(EventTrigger) {}

PLATFORM_REGISTER_COMPONENT(HorizontalLayoutGroup) {
    // Plain fields suffice, as the layout pass arranges the group again every frame. padding
    // relies on the RectOffset conversions above.
    type.Field("padding", &HorizontalLayoutGroup::padding)
        .Field("spacing", &HorizontalLayoutGroup::spacing)
        .Field("childAlignment", &HorizontalLayoutGroup::childAlignment)
        .Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight);
}

}  // namespace platform
