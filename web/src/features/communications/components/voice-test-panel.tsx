// The phone agent's voice, heard through previews and tried in a test call.
import { ChevronDown, Mic, MicOff, PhoneCall, PhoneOff } from 'lucide-react';
import { useRef, useState } from 'react';
import { palette, shadows, surfaces } from '../../../lib/kit';
import { useOutsidePress } from '../../../lib/page/outside-press';
import { saveAgent } from '../api/bench';
import { callCounter, type Voice } from '../hooks/bench-rules';
import { useTestCall } from '../hooks/use-test-call';
import { useVoicePreview } from '../hooks/use-voice-preview';
import { PANEL, panelStyle, SMALL_BUTTON, smallButtonStyle } from './bench-look';

export interface VoiceTestPanelProps {
  readonly agentName: string;
  readonly voices: readonly Voice[];
  readonly voiceId: string | null;
  readonly onVoice: (voiceId: string) => void;
}

export function VoiceTestPanel({ agentName, voices, voiceId, onVoice }: VoiceTestPanelProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const menuBox = useRef<HTMLDivElement>(null);
  useOutsidePress([menuBox], () => setMenuOpen(false), menuOpen);
  const preview = useVoicePreview(agentName);
  const call = useTestCall();
  const chosen = voices.find((voice) => voice.id === voiceId);

  const choose = (voice: Voice) => {
    onVoice(voice.id);
    setMenuOpen(false);
    saveAgent('phone', { config: { phone_voice_id: voice.id } }).catch(() => undefined);
  };

  return (
    <section aria-label="Voice Test" className={PANEL} style={panelStyle}>
      <div className="flex items-center justify-between gap-3">
        <h2 className="text-sm font-semibold" style={{ color: palette.heading }}>
          Voice Test
        </h2>
        <div ref={menuBox} className="relative">
          <button
            type="button"
            aria-haspopup="menu"
            aria-expanded={menuOpen}
            onClick={() => setMenuOpen((open) => !open)}
            className="flex items-center gap-1.5 rounded-md px-2.5 py-1 text-sm"
            style={smallButtonStyle}
          >
            {chosen?.name ?? 'Select voice'}
            <ChevronDown size={14} />
          </button>
          {menuOpen ? (
            <ul
              role="menu"
              aria-label="Voices"
              className="absolute top-full right-0 z-10 mt-1 w-64 rounded-md py-1"
              style={{ ...surfaces.dropdown, boxShadow: shadows.dropdown, border: `1px solid ${palette.border2}` }}
            >
              {voices.map((voice) => (
                <li key={voice.id} className="flex items-center gap-2 px-2">
                  <button
                    type="button"
                    role="menuitem"
                    onClick={() => choose(voice)}
                    className="flex flex-1 flex-col py-1.5 text-left"
                  >
                    <span className="text-sm" style={{ color: palette.heading }}>
                      {voice.name}
                    </span>
                    <span className="text-xs" style={{ color: palette.muted }}>
                      {voice.adjectives}
                    </span>
                  </button>
                  <button
                    type="button"
                    title={`Preview ${voice.name}`}
                    aria-label={`Preview ${voice.name}`}
                    onClick={() => preview.toggle(voice.id)}
                    className="h-7 w-7 rounded-full text-xs"
                    style={smallButtonStyle}
                  >
                    {preview.playing === voice.id ? '◼' : '▶'}
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
        </div>
      </div>
      {call.phase === 'live' ? (
        <div className="flex flex-col items-center gap-3 py-2">
          <span className="font-mono text-2xl" aria-label="Call time" style={{ color: palette.heading }}>
            {callCounter(call.seconds)}
          </span>
          <span role="status" className="text-sm" style={{ color: palette.secondary }}>
            {call.status}
          </span>
          <div className="flex gap-2">
            <button type="button" onClick={call.toggleMute} className={SMALL_BUTTON} style={smallButtonStyle}>
              <span className="flex items-center gap-1">
                {call.muted ? <MicOff size={12} /> : <Mic size={12} />}
                {call.muted ? 'Unmute' : 'Mute'}
              </span>
            </button>
            <button
              type="button"
              onClick={call.end}
              className={SMALL_BUTTON}
              style={{ ...smallButtonStyle, color: palette.red, borderColor: palette.red }}
            >
              <span className="flex items-center gap-1">
                <PhoneOff size={12} />
                End Call
              </span>
            </button>
          </div>
        </div>
      ) : (
        <button
          type="button"
          onClick={() => void call.start(voiceId ?? undefined)}
          disabled={call.phase === 'starting'}
          className="flex items-center justify-center gap-2 rounded-md px-3 py-2 text-sm font-semibold disabled:opacity-60"
          style={{ background: palette.gradient, color: palette.page }}
        >
          <PhoneCall size={14} />
          {call.phase === 'starting' ? ' Connecting...' : 'Start Test Call'}
        </button>
      )}
    </section>
  );
}
