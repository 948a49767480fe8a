import { useState, type FormEvent } from 'react';
import { Link } from 'react-router';
import { usePasswordResetRequest } from '../api/password';
import { AuthColumn, linkStyle, OlvyHeading, OutlinedButton, PlainField, SubLine } from './auth-look';

/** Asking for a reset link. The same answer follows whether or not the address has an account. */
export function ForgotPasswordPage() {
  const request = usePasswordResetRequest();
  const [email, setEmail] = useState('');
  const [sent, setSent] = useState(false);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (request.isPending) return;
    request.mutate(email, { onSettled: () => setSent(true) });
  };

  return (
    <AuthColumn>
      <OlvyHeading size={26} />
      <SubLine>Reset your password</SubLine>
      {sent ? (
        <div className="mt-8 flex flex-col gap-3 text-center text-sm" role="status">
          <p style={{ color: 'rgba(255,255,255,0.86)' }}>
            If that email is registered, a password reset link has been sent.
          </p>
          <p style={linkStyle}>The link expires in 12 hours.</p>
          <Link to="/login" className="mt-3 hover:underline" style={{ color: '#FF6D00' }}>
            Back to login
          </Link>
        </div>
      ) : (
        <form className="mt-8 flex flex-col gap-3" aria-label="Reset password" onSubmit={submit}>
          <PlainField
            label="Email"
            type="email"
            name="email"
            autoComplete="username"
            placeholder="Email"
            required
            value={email}
            onChange={(event) => setEmail(event.target.value)}
          />
          <OutlinedButton type="submit" disabled={request.isPending}>
            {request.isPending ? 'Sending...' : 'Send reset link'}
          </OutlinedButton>
          <Link to="/login" className="mt-3 text-center text-sm hover:underline" style={linkStyle}>
            Back to login
          </Link>
        </form>
      )}
    </AuthColumn>
  );
}
