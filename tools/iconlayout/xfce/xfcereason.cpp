/*
 * Keeps the reason language in one atomic, English (1) by default; PickReason returns German only
 * while it holds 0.
 */
#include "tools/iconlayout/xfce/xfcereason.h"

#include <atomic>

namespace layvault::xfce {

namespace {

std::atomic<int> g_lang{1};

} // namespace

void SetReasonLanguage(int lang)
{
    g_lang = lang == 0 ? 0 : 1;
}

QString PickReason(const QString &german, const QString &english)
{
    return g_lang == 0 ? german : english;
}

} // namespace layvault::xfce
