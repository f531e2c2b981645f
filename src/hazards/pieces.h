#pragma once
// Small fixtures of a level around the hazards:
// PieceSpawner: three times a level (timed from when the level is built) scatters 3 or 4 of the pilot's
// small pieces around itself in short hops, if the game is playing then;
// PieceContainer: hides itself as soon as it exists.
#include "core/vhbehaviour.h"
#include "platform/data/prefabref.h"

namespace Varnholt {

class PieceSpawner : public VHBehaviour {
  public:
    // One scatter (only while Playing).
    void Spawn();

    // The pilot's small piece, which the pilot hands over at set-up.
    static inline platform::PrefabRef smallPiece;

    void Start() override;
};

class PieceContainer : public VHBehaviour {
  public:
    void Awake() override;
};

}  // namespace Varnholt
