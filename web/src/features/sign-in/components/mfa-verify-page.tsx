import { useRef, useState, type FormEvent } from 'react';
import { Navigate, useLocation, useNavigate } from 'react-router';
import { userMessage } from '../../../lib/cloud/api-error';
import { useAuthStore } from '../../../stores/auth-store';
import { useSendSignInCode, useVerifySecondFactor } from '../api/mfa';
import { CODE_LENGTH, codeDigits, landingFor, mfaTokenOf, nextStep } from '../hooks/sign-in-rules';
import { AuthColumn, ErrorText, linkStyle, OutlinedButton, PageTitle, PlainField, ShieldBadge } from './auth-look';

/** The second step of signing in: an authenticator code, a backup code or a code by e-mail. */
export function MfaVerifyPage() {
  const token = mfaTokenOf(useLocation().state);
  if (token === null) return <Navigate to="/login" replace />;
  return <MfaVerify mfaToken={token} />;
}

function MfaVerify({ mfaToken }: { readonly mfaToken: string }) {
  const navigate = useNavigate();
  const login = useAuthStore((state) => state.login);
  const verify = useVerifySecondFactor();
  const emailCode = useSendSignInCode();
  const field = useRef<HTMLInputElement>(null);
  const [code, setCode] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [backup, setBackup] = useState(false);
  // Held in a ref as well, so a sixth digit typed during a check cannot send a second one.
  const checking = useRef(false);
  const [verifying, setVerifying] = useState(false);

  const submit = async (text: string) => {
    const trimmed = text.trim();
    if (trimmed === '' || checking.current) return;
    checking.current = true;
    setProblem(null);
    setVerifying(true);
    try {
      const step = nextStep(await verify.mutateAsync({ mfaToken, code: trimmed }));
      if (step.kind === 'session') {
        login(step.jwt, step.refreshToken, step.user);
        void navigate(landingFor(step.user), { replace: true });
      }
    } catch (error) {
      setProblem(userMessage(error, 'Invalid code. Try again.'));
      setCode('');
      field.current?.focus();
    } finally {
      checking.current = false;
      setVerifying(false);
    }
  };

  const onType = (text: string) => {
    if (backup) {
      setCode(text);
      return;
    }
    const digits = codeDigits(text);
    setCode(digits);
    if (digits.length === CODE_LENGTH) void submit(digits);
  };

  const switchMode = () => {
    setBackup((value) => !value);
    setCode('');
    setProblem(null);
    field.current?.focus();
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit(code);
  };

  const sendEmailCode = () => {
    if (emailCode.isPending || emailCode.isSuccess) return;
    emailCode.mutate(mfaToken, { onError: () => setProblem('Failed to send email. Try again.') });
  };

  const incomplete = !backup && code.length < CODE_LENGTH;
  return (
    <AuthColumn>
      <ShieldBadge />
      <PageTitle>Two-Factor Authentication</PageTitle>
      <p className="mt-2 text-center text-sm" style={linkStyle}>
        {backup ? 'Enter one of your backup codes' : 'Enter the 6-digit code from your authenticator app'}
      </p>
      <form className="mt-6 flex flex-col gap-3" aria-label="Verify" noValidate onSubmit={onSubmit}>
        <PlainField
          ref={field}
          label={backup ? 'Backup code' : 'Authentication code'}
          name="code"
          autoFocus
          autoComplete="one-time-code"
          inputMode={backup ? 'text' : 'numeric'}
          placeholder={backup ? 'Backup code' : '000000'}
          className="text-center font-mono tracking-[0.3em]"
          value={code}
          onChange={(event) => onType(event.target.value)}
        />
        <ErrorText message={problem} />
        <OutlinedButton type="submit" disabled={verifying || incomplete}>
          {verifying ? 'Verifying...' : 'Verify'}
        </OutlinedButton>
      </form>
      <div className="mt-5 flex flex-col items-center gap-3 text-sm">
        <button type="button" className="cursor-pointer hover:underline" style={linkStyle} onClick={switchMode}>
          {backup ? 'Use authenticator app' : 'Use a backup code'}
        </button>
        <button
          type="button"
          className="cursor-pointer hover:underline disabled:cursor-default"
          style={linkStyle}
          disabled={emailCode.isPending || emailCode.isSuccess}
          onClick={sendEmailCode}
        >
          {emailCode.isSuccess
            ? 'Code sent — check your email'
            : emailCode.isPending
              ? 'Sending...'
              : 'Send code to email'}
        </button>
      </div>
    </AuthColumn>
  );
}
