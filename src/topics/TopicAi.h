#pragma once
// The topic window's questions to the AI hub: names of the topics, themes that
// group them, free questions, grading and explanation of the suggestions, and a
// selection by the user's own criterion. Names and themes come back through the
// hub's answer handlers for their query kinds.
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

class AiHub;
class TopicSuggestionTree;

// The choices of the "ask about topics" dialog, kept for the program's run:
// askAbout 1 all topics (else current), textToPass 1 words, 2 phrases, 3 both,
// wordsToInclude 2 displayed words (else top 10 words).
struct AskTopicChoices {
  int askAbout = 0;
  int textToPass = 0;
  int wordsToInclude = 0;
};
AskTopicChoices& askTopicChoices();

// The 10 best words of every topic (0) or one topic, lower-cased: "t) a, b, ..." lines.
QString TopicTopWords(int topic = 0);

// Query kinds of the hub.
constexpr int kNameTopicsRule = 1;
constexpr int kGroupTopicsRule = 2;
constexpr int kThemeTopicsRule = 3;

// The hub calls ApplyAITopicNames and AddAIThemes for rule types 1 and 3; `changed`
// lets the window show the grid again.
void RegisterTopicAiHandlers(AiHub& hub, std::function<void()> changed);

void NameTopicsByAI(AiHub& hub);
void ApplyAITopicNames(AiHub& hub);
// Two queries: the themes, then each topic's theme (only after a successful first).
void GroupTopicsByTheme(AiHub& hub);
void AddAIThemes(AiHub& hub);

QString GetTopicQuestionText(int row, const AskTopicChoices& choices);
// "Ask your questions": false when nothing was answered.
bool AskAboutTopics(AiHub& hub, const AskTopicChoices& choices, int selectedRow,
                    const QString& question);
// "Select related phrases and true exceptions...".
bool SelectTopicSuggestions(AiHub& hub, int row, TopicSuggestionTree& tree);
// "Explain relationship...": false when the list is blank (nothing sent).
bool ExplainTopicRelationship(AiHub& hub, int row, const QString& items);
// "Custom query selection...": false when nothing was sent or answered.
bool CustomTopicSelection(AiHub& hub, const QString& question, TopicSuggestionTree& tree);
// Checks exactly the entries named by a line of the answer file (letter case ignored).
void CheckSelectedSuggestions(TopicSuggestionTree& tree);

}  // namespace vx
