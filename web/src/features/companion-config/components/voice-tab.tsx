// The Voice tab: the voices this member may speak with, filtered and searched;
// a click chooses one and plays a sample, a click on the chosen one clears it.
import { Check, Volume2 } from 'lucide-react';
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import { useHelper, useUpdateHelper } from '../api/helper';
import { useVoices, type Voice } from '../api/voices';
import { browserAudio, useVoicePreview, type PreviewAudio } from '../hooks/use-voice-preview';

const SAVE_FAILED = "Couldn't save the voice choice — try again.";
const GENDER_TABS = ['All', 'female', 'male'] as const;
type GenderTab = (typeof GENDER_TABS)[number];

const cut = (text: string) => (text.length > 80 ? `${text.slice(0, 80)}...` : text);

export function shownVoices(voices: readonly Voice[], lead: boolean, tab: GenderTab, search: string): Voice[] {
  const needle = search.trim().toLowerCase();
  return voices.filter(
    (voice) =>
      (lead ? voice.gender === 'female' : tab === 'All' || voice.gender === tab) &&
      (needle === '' || voice.name.toLowerCase().includes(needle) || (voice.desc ?? '').toLowerCase().includes(needle)),
  );
}

export interface VoiceTabProps {
  readonly memberId: string;
  readonly memberName: string;
  readonly lead: boolean;
  /** Called after a saved change, so the next voice connection asks for the new voice. */
  readonly onVoiceSaved?: (memberId: string) => void;
  readonly createAudio?: (src: string) => PreviewAudio;
}

export function VoiceTab({ memberId, memberName, lead, onVoiceSaved, createAudio = browserAudio }: VoiceTabProps) {
  const record = useHelper(memberId);
  const voices = useVoices();
  const update = useUpdateHelper(memberId);
  const { playing, error: previewError, preview, stop } = useVoicePreview(createAudio);
  const [tab, setTab] = useState<GenderTab>('All');
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState<string | null | undefined>(undefined);
  const [saveError, setSaveError] = useState<string | null>(null);
  const current = chosen !== undefined ? chosen : (record.data?.voice_id ?? null);
  const list = shownVoices(voices.data ?? [], lead, tab, search);

  const choose = (voice: Voice) => {
    const next = voice.id === current ? null : voice.id;
    setChosen(next);
    setSaveError(null);
    update.mutate(
      { voice_id: next },
      {
        onSuccess: () => onVoiceSaved?.(memberId),
        onError: () => setSaveError(SAVE_FAILED),
      },
    );
    if (next === null) stop();
    else void preview(next, memberName);
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex items-center gap-2">
        {!lead && (
          <div role="radiogroup" aria-label="Voice gender" className="flex gap-1">
            {GENDER_TABS.map((name) => (
              <button
                key={name}
                type="button"
                role="radio"
                aria-checked={tab === name}
                onClick={() => setTab(name)}
                className="rounded-md px-2 py-0.5 text-[12px] capitalize"
                style={{
                  color: tab === name ? palette.heading : palette.secondary,
                  background: tab === name ? 'rgba(255,255,255,0.08)' : 'transparent',
                }}
              >
                {name}
              </button>
            ))}
          </div>
        )}
        <input
          type="search"
          aria-label="Search voices"
          placeholder="Search voices..."
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          className="min-w-0 flex-1 rounded-md px-2.5 py-1 text-[12.5px] outline-none"
          style={{ background: 'rgba(255,255,255,0.04)', border: `1px solid ${palette.border}`, color: palette.body }}
        />
        <span className="shrink-0 text-[11px]" style={{ color: palette.muted }}>
          {list.length} voices
        </span>
      </div>
      {(saveError ?? previewError) && (
        <p role="alert" className="text-[12px]" style={{ color: palette.red }}>
          {saveError ?? previewError}
        </p>
      )}
      <ul className="grid min-h-0 flex-1 grid-cols-2 content-start gap-1.5 overflow-y-auto">
        {list.map((voice) => (
          <li key={voice.id}>
            <button
              type="button"
              aria-pressed={voice.id === current}
              aria-label={voice.name}
              data-voice={voice.id}
              onClick={() => choose(voice)}
              className="flex w-full items-start gap-2 rounded-lg px-3 py-2 text-left hover:bg-white/5"
              style={{ border: `1px solid ${voice.id === current ? `${palette.warm}55` : palette.border}` }}
            >
              <span className="min-w-0 flex-1">
                <span className="block text-[13px] font-medium" style={{ color: palette.heading }}>
                  {voice.name}
                </span>
                <span className="block text-[11.5px]" style={{ color: palette.secondary }}>
                  {cut(voice.desc ?? '')}
                </span>
              </span>
              {playing === voice.id && <Volume2 size={14} aria-label="Playing" style={{ color: palette.soft }} />}
              {voice.id === current && <Check size={14} aria-label="Chosen" style={{ color: palette.warm }} />}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
