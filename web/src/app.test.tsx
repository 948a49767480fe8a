import { render, screen } from '@testing-library/react';
import { App } from './app';

describe('App', () => {
  it('tells the user the host is loading', () => {
    render(<App />);
    expect(screen.getByRole('main')).toHaveAttribute('aria-busy', 'true');
    expect(screen.getByText(/is loading/)).toBeInTheDocument();
  });
});
