// A call's recording: asked for on the first press, then played in place.
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import { fetchRecordingUrl } from '../api/phone';

/** Keyed by the call, so another call starts it afresh. */
export function RecordingPlayer({ callId }: { readonly callId: string }) {
  const [url, setUrl] = useState<string | null>(null);
  const [phase, setPhase] = useState<'idle' | 'loading' | 'failed'>('idle');

  if (url) return <audio controls src={url} className="w-full" aria-label="Recording" />;

  const load = () => {
    setPhase('loading');
    fetchRecordingUrl(callId).then(setUrl, () => setPhase('failed'));
  };
  return (
    <button
      type="button"
      onClick={load}
      disabled={phase === 'loading'}
      className="rounded-md px-3 py-1.5 text-sm disabled:opacity-60"
      style={{ border: `1px solid ${palette.border2}`, color: phase === 'failed' ? palette.red : palette.body }}
    >
      {phase === 'loading' ? 'Loading...' : phase === 'failed' ? 'Failed — Retry' : 'Play Recording'}
    </button>
  );
}
