#include "Components/CodeEditor/CodeEditorDefaults.h"

#include "Platform/SerialQueue.h"

SerialQueue &CodeEditorDefaults::highlightingQueue()
{
    static SerialQueue queue(QStringLiteral("com.brindlex.codeeditor.highlighting"),
                             SerialQueue::QualityOfService::UserInitiated);
    return queue;
}

SerialQueue &CodeEditorDefaults::cacheQueue()
{
    static SerialQueue queue(QStringLiteral("com.brindlex.codeeditor.cache"), SerialQueue::QualityOfService::Utility);
    return queue;
}
