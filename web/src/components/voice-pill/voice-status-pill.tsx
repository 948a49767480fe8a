// The voice pill at the top of the main window: shows the voice state, starts
// or ends voice with a click, and tells screen readers what changed.
import { useState } from 'react';
import { BRAIN_OCCUPANT_ID, MARKETPLACE_OCCUPANT_ID, useSwarmStore } from '../../stores/swarm-store';
import { useVoiceStore, VOICE_PILL_HEIGHT, VOICE_PILL_TOP } from '../../stores/voice-store';
import { agentWord, announcement, pillLabel, pillState, pillTitle, type PillInput } from './pill-rules';
import { RING_MS, RING_SPEAKING_MS, VoicePillBody } from './voice-pill-body';

/** The focused orchestrator's id; empty when none is focused or a place (brain, marketplace) is. */
export function focusedOrchestratorId(): string {
  const { orchestrators, focusIndex } = useSwarmStore.getState();
  const id = orchestrators[focusIndex]?.id ?? '';
  return id === BRAIN_OCCUPANT_ID || id === MARKETPLACE_OCCUPANT_ID ? '' : id;
}

export function VoiceStatusPill({ hidden = false }: { readonly hidden?: boolean }) {
  const awake = useVoiceStore((s) => s.awake);
  const agentState = useVoiceStore((s) => s.agentState);
  const watching = useVoiceStore((s) => s.watching);
  const talkOverMedia = useVoiceStore((s) => s.talkOverMedia);
  const hasError = useVoiceStore((s) => s.voiceError !== null);
  const userSpeaking = useVoiceStore((s) => s.userSpeaking);

  const input: PillInput = { awake, agentState, watching, talkOverMedia, hasError };
  const state = pillState(input);

  // The last agent word shown since voice woke, and whether it ever woke;
  // kept up during render so the label never shows a stale word for a frame.
  const word = agentWord(agentState);
  const [memory, setMemory] = useState({ awake, lastWord: awake ? word : null, everWoken: awake });
  const woke = awake && !memory.awake;
  if (awake !== memory.awake || (awake && word !== null && word !== memory.lastWord)) {
    setMemory({
      awake,
      lastWord: awake ? (word ?? (woke ? null : memory.lastWord)) : memory.lastWord,
      everWoken: memory.everWoken || awake,
    });
  }
  const lastWord = memory.lastWord;
  const everWoken = memory.everWoken;
  const label = pillLabel(state, agentState, lastWord);

  const toggle = () => {
    const voice = useVoiceStore.getState();
    if (voice.awake) voice.sleep();
    else voice.wake(focusedOrchestratorId());
  };

  return (
    <>
      {!hidden && (
        <div
          className="pointer-events-auto"
          style={{
            position: 'fixed',
            top: VOICE_PILL_TOP,
            left: '50%',
            transform: 'translateX(-50%)',
            height: VOICE_PILL_HEIGHT,
            zIndex: 40,
          }}
        >
          <VoicePillBody
            state={state}
            label={label}
            pulseSpeed={userSpeaking ? RING_SPEAKING_MS : RING_MS}
            onToggle={toggle}
            title={pillTitle(state, awake)}
            userSpeaking={userSpeaking}
          />
        </div>
      )}
      <div role="status" aria-live="assertive" aria-atomic="true" className="sr-only">
        {announcement(input, label, everWoken || awake)}
      </div>
    </>
  );
}
