/*
 * Answers the request for an English embedding with null, which callers must check for.
 */
#include "platform/core/SentenceEmbedding.h"

std::shared_ptr<SentenceEmbedding> SentenceEmbedding::english()
{
    return nullptr;
}
