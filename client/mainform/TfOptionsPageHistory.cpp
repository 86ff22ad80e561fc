// The settings dialog's page "History": what the history keeps and its limits.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the history page: switches for what is kept, then four limits, each a caption followed by
// its number box.
void TfOptions::BuildHistoryPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgHistory);
    QGroupBox* g = b.Group(Pages[pgHistory], "gbHistoryMain", l);
    for (const char* n : {"cbUsersHistory", "cbChannelsHistory", "cbEventsHistory", "cbImagesHistory",
                          "cbMessagesForMultipleRecipientsHistory"})
        b.Check(g, n);
    QGroupBox* limits = b.Group(Pages[pgHistory], "gbHistoryLimits", l);
    // Captions and boxes pair up by index, so both arrays must keep the same order: i = 2 puts
    // lbHistoryLimits3 before seLimitChannelsText.
    const char* labels[] = {"lbHistoryLimits1", "lbHistoryLimits2", "lbHistoryLimits3", "lbHistoryLimits4"};
    const char* spins[] = {"seLimitUsersText", "seLimitUsersImages", "seLimitChannelsText", "seLimitChannelsImages"};
    for (int i = 0; i < 4; ++i) {
        b.Label(limits, labels[i]);
        b.Spin(limits, spins[i], 0, 1000000);
    }
    l->addStretch();
}
