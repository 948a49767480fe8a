import { useNavigate } from 'react-router';
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { useAuthStore } from '../../../stores/auth-store';
import { YourDataBlock } from './your-data-block';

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
        Signed in as{' '}
        <strong data-testid="user-name" style={{ color: palette.heading }}>
          {name}
        </strong>
      </p>
      {user?.email && user.email !== name && <p style={{ color: palette.muted }}>{user.email}</p>}
      <Button variant="secondary" className="self-start" onClick={() => void signOut()}>
        Sign out
      </Button>
      <YourDataBlock />
    </>
  );
}
