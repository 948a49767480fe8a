import { useNavigate } from 'react-router';
import { useQueryClient } from '@tanstack/react-query';
import { useAuthStore } from '../../../stores/auth-store';
import { useProfile } from '../api/profile';

export function AccountSection() {
  const storedUser = useAuthStore((state) => state.user);
  const logout = useAuthStore((state) => state.logout);
  const profile = useProfile();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const user = profile.data ?? storedUser;
  const name = user?.name || user?.email || 'you';

  const signOut = async () => {
    await logout();
    // Nothing of this user's may be shown to the next one.
    queryClient.clear();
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
