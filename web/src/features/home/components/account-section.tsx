import { useNavigate } from 'react-router';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { useAuthStore } from '../../../stores/auth-store';

export function AccountSection() {
  const user = useCurrentUser();
  const logout = useAuthStore((state) => state.logout);
  const navigate = useNavigate();
  const name = user?.name || user?.email || 'you';

  const signOut = async () => {
    await logout();
    void navigate('/login', { replace: true });
  };

  return (
    <>
      <p>
        Signed in as <strong data-testid="user-name">{name}</strong>
      </p>
      {user?.email && user.email !== name && <p className="muted">{user.email}</p>}
      <button type="button" className="secondary" onClick={() => void signOut()}>
        Sign out
      </button>
    </>
  );
}
