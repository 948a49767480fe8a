import { Check, Copy } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { userMessage } from '../../../lib/cloud/api-error';
import { useCopied } from '../../../lib/clipboard';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette } from '../../../lib/kit';
import { useConfirmAuthenticator, useStartAuthenticatorSetup, type Enrolment } from '../api/mfa';
import { CODE_LENGTH, codeDigits, mfaTokenOf } from '../hooks/sign-in-rules';
import { removeSetupToken, useSetupToken } from '../hooks/use-setup-token';
import { AuthColumn, ErrorText, linkStyle, OutlinedButton, PageTitle, PlainField, ShieldBadge } from './auth-look';

type Step = 'qr' | 'confirm' | 'backup';

/** Setting up an authenticator app when the cloud asks for one at sign-in. */
export function MfaSetupPage({ clock = systemClock }: { readonly clock?: Clock }) {
  const token = mfaTokenOf(useLocation().state);
  useSetupToken(token);
  const navigate = useNavigate();
  const start = useStartAuthenticatorSetup();
  const confirm = useConfirmAuthenticator();
  const field = useRef<HTMLInputElement>(null);
  const [step, setStep] = useState<Step>('qr');
  const [enrolment, setEnrolment] = useState<Enrolment | null>(null);
  const [code, setCode] = useState('');
  const [backupCodes, setBackupCodes] = useState<string[]>([]);
  const [problem, setProblem] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const key = useCopied(clock);
  const all = useCopied(clock);

  const startSetup = start.mutate;
  useEffect(() => {
    startSetup(undefined, {
      onSuccess: setEnrolment,
      onError: (error) => setProblem(userMessage(error, "Couldn't start two-factor setup. Try again.")),
    });
  }, [startSetup]);

  const toConfirm = () => {
    setStep('confirm');
    setProblem(null);
    clock.setTimeout(() => field.current?.focus(), 100);
  };

  const submitCode = (event: FormEvent) => {
    event.preventDefault();
    if (code.length < CODE_LENGTH || confirm.isPending) return;
    setProblem(null);
    confirm.mutate(code.trim(), {
      onSuccess: (codes) => {
        setBackupCodes(codes);
        setStep('backup');
      },
      onError: (error) => {
        setProblem(userMessage(error, 'Invalid code. Try again.'));
        setCode('');
        field.current?.focus();
      },
    });
  };

  const done = () => {
    removeSetupToken(token);
    void navigate('/login', { replace: true });
  };

  return (
    <AuthColumn>
      <ShieldBadge />
      <PageTitle>{step === 'backup' ? 'Save Your Backup Codes' : 'Set Up Two-Factor Authentication'}</PageTitle>
      {step === 'qr' && (
        <div className="mt-4 flex flex-col gap-4">
          <p className="text-center text-sm" style={linkStyle}>
            Scan this QR code with your authenticator app (Google Authenticator, Authy, 1Password)
          </p>
          {enrolment && (
            <>
              <div className="mx-auto rounded-xl bg-white p-3">
                <img src={enrolment.qr} alt="Authenticator QR code" width={192} height={192} />
              </div>
              <div
                className="flex items-center gap-2 rounded-lg px-3 py-2"
                style={{ background: 'rgba(255,255,255,0.06)', border: '1px solid rgba(255,255,255,0.1)' }}
              >
                <code
                  className="min-w-0 flex-1 truncate text-xs"
                  style={{ fontFamily: fonts.mono, color: palette.body }}
                  data-testid="setup-key"
                >
                  {enrolment.secret}
                </code>
                <button
                  type="button"
                  aria-label={key.copied ? 'Key copied' : 'Copy key'}
                  className="cursor-pointer"
                  style={{ color: key.copied ? palette.green : palette.muted }}
                  onClick={() => key.copy(enrolment.secret)}
                >
                  {key.copied ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />}
                </button>
              </div>
            </>
          )}
          <ErrorText message={problem} />
          <OutlinedButton disabled={!enrolment} onClick={toConfirm}>
            I&apos;ve Scanned It
          </OutlinedButton>
        </div>
      )}
      {step === 'confirm' && (
        <form className="mt-4 flex flex-col gap-3" aria-label="Confirm setup" noValidate onSubmit={submitCode}>
          <p className="text-center text-sm" style={linkStyle}>
            Enter the 6-digit code from your authenticator to confirm setup
          </p>
          <PlainField
            ref={field}
            label="Authentication code"
            name="code"
            inputMode="numeric"
            autoComplete="one-time-code"
            placeholder="000000"
            className="text-center font-mono tracking-[0.3em]"
            value={code}
            onChange={(event) => setCode(codeDigits(event.target.value))}
          />
          <ErrorText message={problem} />
          <OutlinedButton type="submit" disabled={code.length < CODE_LENGTH || confirm.isPending}>
            {confirm.isPending ? 'Verifying...' : 'Confirm'}
          </OutlinedButton>
          <button
            type="button"
            className="cursor-pointer text-sm hover:underline"
            style={linkStyle}
            onClick={() => setStep('qr')}
          >
            Back to QR code
          </button>
        </form>
      )}
      {step === 'backup' && (
        <div className="mt-4 flex flex-col gap-4">
          <p className="text-center text-sm" style={linkStyle}>
            Save these backup codes in a safe place. Each can only be used once.
          </p>
          <ul className="grid grid-cols-2 gap-2" aria-label="Backup codes">
            {backupCodes.map((backupCode) => (
              <li
                key={backupCode}
                className="rounded-md px-2 py-1.5 text-center text-sm"
                style={{ fontFamily: fonts.mono, background: 'rgba(255,255,255,0.06)', color: palette.body }}
              >
                {backupCode}
              </li>
            ))}
          </ul>
          <button
            type="button"
            className="cursor-pointer text-sm hover:underline"
            style={{ color: all.copied ? palette.green : palette.ember }}
            onClick={() => all.copy(backupCodes.join('\n'))}
          >
            {all.copied ? 'Copied!' : 'Copy all codes'}
          </button>
          <label className="flex items-center gap-2 text-sm" style={{ color: palette.secondary }}>
            <input type="checkbox" checked={saved} onChange={(event) => setSaved(event.target.checked)} />
            I&apos;ve saved these codes somewhere safe
          </label>
          <OutlinedButton disabled={!saved} onClick={done}>
            Done
          </OutlinedButton>
        </div>
      )}
    </AuthColumn>
  );
}
