// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <span>

// The help beyond the main window's page: the Pattern window, the fits, the report and
// holvane-batch, each a page of rich text that the help window shows beside its list of topics.
namespace holvane::help {

enum class Topic {
    MainWindow, // the main window's page, as it always was
    PatternWindow,
    Fits,
    Report,
    Batch,
};

struct TopicPage
{
    Topic topic;
    // Untranslated (THelpForm::tr() gives the text shown).
    const char *title; // as the list of topics shows it
    const char *html;  // the page (UTF-8); empty for the main window's page
};

// Every topic in the order of the list, the main window's first.
std::span<const TopicPage> topicPages();

// A topic's page.
const TopicPage &topicPage(Topic topic);

} // namespace holvane::help
