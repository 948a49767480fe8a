// The number field, the keypad and the call controls.
import { Delete, Mic, MicOff, Phone as PhoneIcon, PhoneOff } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { KEYPAD_KEYS } from '../hooks/call-rules';
import { CALL_STATUS, type Phone } from '../hooks/use-phone';

const ROUND = 'flex h-12 w-12 items-center justify-center rounded-full disabled:cursor-default disabled:opacity-40';

export function Dialer({ phone }: { readonly phone: Phone }) {
  const inCall = phone.state !== 'idle';
  return (
    <section aria-label="Dialer" className="flex flex-col items-center gap-4">
      <input
        value={phone.number}
        onChange={(event) => phone.setNumber(event.target.value)}
        placeholder="Enter number..."
        aria-label="Number"
        className="w-full rounded-md bg-transparent px-3 py-2 text-center text-lg outline-none"
        style={{ border: `1px solid ${palette.border2}`, color: palette.heading }}
      />
      <div className="grid grid-cols-3 gap-3">
        {KEYPAD_KEYS.map((key) => (
          <button
            key={key}
            type="button"
            onClick={() => phone.pressKey(key)}
            className="h-12 w-12 rounded-full text-lg"
            style={{ background: palette.surface, border: `1px solid ${palette.border}`, color: palette.body }}
          >
            {key}
          </button>
        ))}
      </div>
      {phone.error ? (
        <p role="alert" className="text-sm" style={{ color: palette.red }}>
          {phone.error}
        </p>
      ) : null}
      {inCall ? (
        <>
          <p role="status" className="text-sm" style={{ color: palette.secondary }}>
            {CALL_STATUS[phone.state as Exclude<typeof phone.state, 'idle'>]}
          </p>
          <div className="flex gap-4">
            <button
              type="button"
              aria-label={phone.muted ? 'Unmute' : 'Mute'}
              onClick={phone.toggleMute}
              className={ROUND}
              style={{ background: palette.surface, border: `1px solid ${palette.border2}`, color: palette.body }}
            >
              {phone.muted ? <MicOff size={18} /> : <Mic size={18} />}
            </button>
            <button
              type="button"
              aria-label="Hang up"
              onClick={phone.hangUp}
              className={ROUND}
              style={{ background: palette.red, color: palette.heading }}
            >
              <PhoneOff size={18} />
            </button>
          </div>
        </>
      ) : (
        <div className="flex gap-4">
          <button
            type="button"
            aria-label="Call"
            onClick={phone.place}
            disabled={!phone.ready || phone.number.trim() === ''}
            className={ROUND}
            style={{ background: palette.green, color: palette.page }}
          >
            <PhoneIcon size={18} />
          </button>
          <button
            type="button"
            aria-label="Delete last digit"
            onClick={phone.backspace}
            disabled={phone.number === ''}
            className={ROUND}
            style={{ background: palette.surface, border: `1px solid ${palette.border2}`, color: palette.body }}
          >
            <Delete size={18} />
          </button>
        </div>
      )}
    </section>
  );
}
