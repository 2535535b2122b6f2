#pragma once

// How the children of a row or column share its main axis.
enum class TsMainAxisAlignment { start, center, end, spaceAround, spaceEvenly, spaceBetween };

// How the children of a row or column sit across it.
enum class TsCrossAxisAlignment { start, center, end, stretch, baseline };

// The source kind of a video player; only network videos are played.
enum class VideoType { network };
