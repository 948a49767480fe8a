import { Eye, EyeOff } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { Link, useParams } from 'react-router';
import { FullScreenSpinner } from '../../../components/full-screen-spinner';
import { useResetLinkValid, useResetPassword } from '../api/password';
import { newPasswordProblem } from '../hooks/sign-in-rules';
import { AuthColumn, ErrorText, linkStyle, OlvyHeading, OutlinedButton, PlainField, SubLine } from './auth-look';

function ShowHide({ shown, onToggle, what }: { shown: boolean; onToggle: () => void; what: string }) {
  const Icon = shown ? EyeOff : Eye;
  return (
    <button
      type="button"
      tabIndex={-1}
      aria-label={`${shown ? 'Hide' : 'Show'} ${what}`}
      className="absolute top-1/2 right-3 flex -translate-y-1/2 cursor-pointer"
      style={{ color: 'rgba(255,255,255,0.45)' }}
      onClick={onToggle}
    >
      <Icon size={16} aria-hidden="true" />
    </button>
  );
}

/** Choosing a new password from the e-mailed link. */
export function ResetPasswordPage() {
  const { token = '' } = useParams();
  const link = useResetLinkValid(token, token !== '');
  const reset = useResetPassword();
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [shown, setShown] = useState(false);
  const [confirmShown, setConfirmShown] = useState(false);

  const valid = token === '' ? false : link.data;
  if (valid === undefined) return <FullScreenSpinner />;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (reset.isPending) return;
    setProblem(null);
    const wrong = newPasswordProblem(password, confirmation);
    if (wrong) {
      setProblem(wrong);
      return;
    }
    reset.mutate({ token, password }, { onError: () => setProblem('Reset failed. The link may have expired.') });
  };

  let body;
  if (!valid) {
    body = (
      <div className="mt-8 flex flex-col gap-3 text-center text-sm">
        <p style={{ color: '#ef4444' }}>This reset link has expired or already been used.</p>
        <Link to="/forgot-password" className="hover:underline" style={{ color: '#FF6D00' }}>
          Request a new one
        </Link>
      </div>
    );
  } else if (reset.isSuccess) {
    body = (
      <div className="mt-8 flex flex-col gap-3 text-center text-sm" role="status">
        <p style={{ color: 'rgba(255,255,255,0.86)' }}>Password reset successfully.</p>
        <p style={linkStyle}>You can now sign in with your new password.</p>
        <Link to="/login" className="mt-3 hover:underline" style={{ color: '#FF6D00' }}>
          Go to login
        </Link>
      </div>
    );
  } else {
    body = (
      <form className="mt-8 flex flex-col gap-3" aria-label="Choose a new password" noValidate onSubmit={submit}>
        <div className="relative">
          <PlainField
            label="New password"
            type={shown ? 'text' : 'password'}
            name="password"
            autoComplete="new-password"
            placeholder="New password (10+ characters)"
            style={{ paddingRight: 40 }}
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
          <ShowHide shown={shown} onToggle={() => setShown((v) => !v)} what="new password" />
        </div>
        <div className="relative">
          <PlainField
            label="Confirm new password"
            type={confirmShown ? 'text' : 'password'}
            name="password_confirmation"
            autoComplete="new-password"
            placeholder="Confirm new password"
            style={{ paddingRight: 40 }}
            value={confirmation}
            onChange={(event) => setConfirmation(event.target.value)}
          />
          <ShowHide shown={confirmShown} onToggle={() => setConfirmShown((v) => !v)} what="confirmation" />
        </div>
        <ErrorText message={problem} />
        <OutlinedButton type="submit" disabled={reset.isPending}>
          {reset.isPending ? 'Resetting...' : 'Reset password'}
        </OutlinedButton>
      </form>
    );
  }

  return (
    <AuthColumn>
      <OlvyHeading size={26} />
      <SubLine>Set your new password</SubLine>
      {body}
    </AuthColumn>
  );
}
