#pragma once

#include "menubar/card_frame.h"

class QPushButton;

namespace kelto {

namespace kit {
class SymbolSentence;
}

class TrackingNoticeModel;

// The outside-work-hours card and the track-anyway card; nothing otherwise.
class TrackingNoticeView : public CardFrame {
    Q_OBJECT
public:
    explicit TrackingNoticeView(TrackingNoticeModel& model, QWidget* parent = nullptr);

private:
    void render();

    TrackingNoticeModel& model_;
    kit::SymbolSentence* sentence_;
    QPushButton* button_;
};

}  // namespace kelto
