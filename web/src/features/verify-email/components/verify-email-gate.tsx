import { LoaderCircle, MailCheck } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import { TextInput } from '../../../components/ui';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette, surfaces } from '../../../lib/kit';
import { useAuthStore } from '../../../stores/auth-store';
import { useConfirmEmailCode, useResendEmailCode } from '../api/email-code';
import { CODE_LENGTH, codeDigits, codeFailureMessage, RESEND_COOLDOWN_MS, RESEND_FAILED } from '../hooks/gate-rules';

type ResendState = 'idle' | 'sending' | 'sent';

const resendLabel: Record<ResendState, string> = {
  idle: 'Resend the code',
  sending: 'Sending…',
  sent: 'Sent — check your inbox',
};

/** Shown in place of every signed-in page until the user's e-mail address is confirmed. */
export function VerifyEmailGate({ clock = systemClock }: { readonly clock?: Clock }) {
  const email = useCurrentUser({ ask: false })?.email;
  const logout = useAuthStore((state) => state.logout);
  const confirm = useConfirmEmailCode();
  const resend = useResendEmailCode();
  const [code, setCode] = useState('');
  const [checking, setChecking] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [resendState, setResendState] = useState<ResendState>('idle');
  const nextResendAt = useRef(0);
  const busy = useRef({ checking: false, sending: false });

  const complete = code.length === CODE_LENGTH;

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!complete || busy.current.checking) return;
    busy.current.checking = true;
    setChecking(true);
    setProblem(null);
    try {
      await confirm.mutateAsync(code);
    } catch (error) {
      setProblem(codeFailureMessage(error));
    } finally {
      busy.current.checking = false;
      setChecking(false);
    }
  };

  const sendAgain = async () => {
    if (busy.current.sending || clock.now() < nextResendAt.current) return;
    busy.current.sending = true;
    setResendState('sending');
    setProblem(null);
    try {
      await resend.mutateAsync();
      nextResendAt.current = clock.now() + RESEND_COOLDOWN_MS;
      setResendState('sent');
    } catch {
      setResendState('idle');
      setProblem(RESEND_FAILED);
    } finally {
      busy.current.sending = false;
    }
  };

  const enabled = complete && !checking;
  return (
    <main className="flex h-full overflow-y-auto bg-black">
      <section
        aria-labelledby="gate-title"
        className="gate-rise m-auto flex w-[400px] max-w-[92vw] flex-col gap-4 rounded-2xl p-7"
        style={{
          background: surfaces.card.background,
          border: '1px solid rgba(255,255,255,0.08)',
          boxShadow: '0 24px 80px rgba(0,0,0,0.6)',
        }}
      >
        <h1
          id="gate-title"
          className="flex items-center gap-2 text-[11px] font-bold uppercase"
          style={{ fontFamily: fonts.mono, letterSpacing: '0.22em', color: palette.warm }}
        >
          <MailCheck size={14} aria-hidden="true" />
          Confirm your email
        </h1>
        <p className="text-sm" style={{ color: palette.secondary }}>
          We sent a 6-digit code to <strong style={{ color: palette.heading }}>{email ?? 'your address'}</strong>. Enter
          it here and your world opens.
        </p>
        <form className="flex flex-col gap-3" aria-label="Confirm your email" noValidate onSubmit={submit}>
          <TextInput
            label="6-digit confirmation code"
            name="code"
            inputMode="numeric"
            autoComplete="one-time-code"
            autoFocus
            placeholder="000000"
            value={code}
            onChange={(event) => setCode(codeDigits(event.target.value))}
            className={`rounded-xl border py-3 text-center ${problem ? 'border-[rgba(255,90,90,0.55)]' : 'border-[rgba(255,255,255,0.1)]'}`}
            style={{
              fontFamily: fonts.mono,
              fontSize: 26,
              fontWeight: 700,
              letterSpacing: '0.4em',
              background: '#000',
              boxShadow: complete ? '0 0 0 2px rgba(255,109,0,0.45)' : undefined,
            }}
          />
          <p role="alert" className="min-h-[1rem] text-[10px]" style={{ fontFamily: fonts.mono, color: '#ff5a5a' }}>
            {problem}
          </p>
          <button
            type="submit"
            disabled={!enabled}
            aria-busy={checking || undefined}
            className="flex cursor-pointer items-center justify-center gap-2 rounded-xl py-3 text-sm font-semibold disabled:cursor-default"
            style={
              enabled
                ? { background: 'linear-gradient(90deg, #E85D00, #FF6D00)', color: '#0a0a0a' }
                : { background: 'rgba(255,255,255,0.06)', color: 'rgba(255,255,255,0.34)' }
            }
          >
            {checking && <LoaderCircle size={14} className="animate-spin" aria-hidden="true" />}
            {checking ? 'Checking…' : 'Confirm'}
          </button>
        </form>
        <div className="flex items-center justify-between text-xs">
          <button
            type="button"
            className="cursor-pointer hover:underline disabled:cursor-default"
            style={{ color: palette.ember }}
            disabled={resendState === 'sending'}
            onClick={() => void sendAgain()}
          >
            {resendLabel[resendState]}
          </button>
          <button
            type="button"
            className="cursor-pointer hover:underline"
            style={{ color: palette.muted }}
            onClick={() => void logout()}
          >
            Wrong email? Sign out
          </button>
        </div>
      </section>
    </main>
  );
}
